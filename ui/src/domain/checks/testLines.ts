// Declaration lines for the cross-checks' tests: only what a case changes is written.
import type { DeclarationLine } from '../types';

/** A line with a salary in each given quarter (centimes), three months each. */
export function lineOf(
  lineIndex: number,
  salaries: readonly [number, number, number, number],
  patch: Partial<DeclarationLine> = {},
): DeclarationLine {
  const [s1, s2, s3, s4] = salaries;
  return {
    lineIndex,
    empIndex: lineIndex,
    nas: `1985${String(lineIndex).padStart(6, '0')}00`,
    nom: `NOM${lineIndex}`,
    prenom: `PRENOM${lineIndex}`,
    dateNaissance: '1985-03-15',
    dateEntree: '2015-01-01',
    unite: 'M',
    t1Jours: s1 > 0 ? 3 : 0,
    t2Jours: s2 > 0 ? 3 : 0,
    t3Jours: s3 > 0 ? 3 : 0,
    t4Jours: s4 > 0 ? 3 : 0,
    t1SalaireCent: s1,
    t2SalaireCent: s2,
    t3SalaireCent: s3,
    t4SalaireCent: s4,
    ...patch,
  };
}
