import { describe, expect, it } from 'vitest';
import { cutTableIssues, cutTables } from './cutTables';

describe('cut tables', () => {
  const warnings = [
    '3 salarié(s) marqué(s) non affilié(s) (NO_CNAS) — exclus par défaut.',
    'Table PAIES.DTA incomplète : 1313 enregistrements lus pour 1517 annoncés par son en-tête. Le dernier enregistrement est coupé.',
    'Table PERS0.DTA incomplète : 0 enregistrements lus pour 12 annoncés par son en-tête.',
    // Not the scan's wording: neither read as a cut table nor dropped from the warnings.
    'Table PAIES.DTA incomplète : beaucoup.',
  ];

  it('finds each cut table with both counts and whether its last record is cut', () => {
    expect(cutTables(warnings)).toEqual([
      { table: 'PAIES.DTA', read: 1313, announced: 1517, lastCut: true },
      { table: 'PERS0.DTA', read: 0, announced: 12, lastCut: false },
    ]);
  });

  it('makes each one an error on the folder, naming the table and the counts in both languages', () => {
    const [paies, pers] = cutTableIssues(cutTables(warnings));
    expect(paies).toMatchObject({ severity: 'error', code: 'TABLE_CUT', field: 'folder' });
    expect(paies?.message).toBe(
      "Table PAIES.DTA incomplète : 1313 enregistrements lus pour 1517 annoncés par son en-tête. Le dernier enregistrement est coupé. Relisez le dossier une fois la copie complète, ou confirmez qu'il est complet.",
    );
    expect(paies?.messageAr).toContain('\u2066PAIES.DTA\u2069');
    expect(paies?.messageAr).toContain('1313 من أصل 1517');
    expect(paies?.messageAr).toContain('آخر تسجيل فيه مبتور');
    expect(pers?.messageAr).not.toContain('مبتور');
  });
});
