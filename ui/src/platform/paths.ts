// Paths as the platform's dialogs give them: "/" on Linux, "\\" (or a mix)
// on Windows. The page only ever splits a path at its last separator.

/** Where the folder part of `path` ends: just after its last "/" or "\\", or 0 without one. */
function folderEnd(path: string): number {
  return Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1;
}

/**
 * The file name at the end of a path.
 *
 * @example baseName('C:\\PAIE\\PAIES.DBT') // "PAIES.DBT"
 */
export function baseName(path: string): string {
  return path.slice(folderEnd(path));
}

/**
 * The path of a file named `name` in the folder of `chosen`, joined with the
 * separator `chosen` itself uses ("/" or "\\").
 *
 * @example siblingPath('C:\\DAS\\D25E1.TXT', 'D25S1.TXT') // "C:\\DAS\\D25S1.TXT"
 */
export function siblingPath(chosen: string, name: string): string {
  return chosen.slice(0, folderEnd(chosen)) + name;
}
