import { defineConfig } from 'vitest/config';

// Runs the page benchmark; it prints figures and checks nothing about speed.
export default defineConfig({
  test: {
    root: import.meta.dirname,
    include: ['page-bench.ts'],
    environment: 'node',
    testTimeout: 600_000,
    hookTimeout: 120_000,
  },
});
