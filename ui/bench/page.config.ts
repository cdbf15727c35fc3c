import { defineConfig } from 'vitest/config';

// Runs the page benchmark; it prints figures and checks nothing about speed.
export default defineConfig({
  // Keep Vite's cache with the others, out of the source folders.
  cacheDir: '../node_modules/.vite',
  test: {
    root: import.meta.dirname,
    include: ['page-bench.ts'],
    environment: 'node',
    testTimeout: 600_000,
    hookTimeout: 120_000,
  },
});
