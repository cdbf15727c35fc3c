import { defineConfig } from 'vitest/config';

// The page in Debian's Chromium, against the production build in ../dist.
export default defineConfig({
  // Keep Vite's cache with the others, out of the source folders.
  cacheDir: '../node_modules/.vite',
  test: {
    root: import.meta.dirname,
    include: ['**/*.test.ts'],
    environment: 'node',
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
    // Every check of the page waits for its condition; under load a frame can take seconds.
    expect: { poll: { timeout: 20_000, interval: 50 } },
  },
});
