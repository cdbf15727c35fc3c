import { describe, expect, it } from 'vitest';
import { baseName, siblingPath } from './paths';

describe('siblingPath', () => {
  it.each([
    ['/home/paie/D25E1.TXT', '/home/paie/D25S1.TXT'],
    ['C:\\DAS\\D25E1.TXT', 'C:\\DAS\\D25S1.TXT'],
    ['C:\\DAS/sous\\x.txt', 'C:\\DAS/sous\\D25S1.TXT'],
    ['/D25E1.TXT', '/D25S1.TXT'],
    ['D25E1.TXT', 'D25S1.TXT'],
  ])('beside %s is %s', (chosen, path) => {
    expect(siblingPath(chosen, 'D25S1.TXT')).toBe(path);
  });
});

describe('baseName', () => {
  it.each([
    ['/home/paie/PAIES.DBT', 'PAIES.DBT'],
    ['C:\\PAIE\\PAIES.DBT', 'PAIES.DBT'],
    ['C:\\PAIE/sous\\PAIES.DBT', 'PAIES.DBT'],
    ['PAIES.DBT', 'PAIES.DBT'],
    ['/home/paie/', ''],
  ])('of %s is %s', (path, name) => {
    expect(baseName(path)).toBe(name);
  });
});
