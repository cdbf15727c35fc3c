import { describe, expect, it } from 'vitest';
import { cnasKey, foldName, readDate, snmgFor, validateLine, validateLines } from './rules';
import type { DeclarationLine, ValidationIssue } from './types';

const NOW = new Date(2025, 5, 1);

// A line that passes every rule for 2024: NAS base 8501234567 (key 38, prefix
// 85 for a birth in 1985), full quarters well above the SNMG.
const GOOD: DeclarationLine = {
  lineIndex: 4,
  empIndex: 6,
  nas: '850123456738',
  nom: 'Benali',
  prenom: 'Karim',
  dateNaissance: '15/03/1985',
  dateEntree: '01/01/2020',
  observation: 'Comptable',
  unite: 'M',
  t1Jours: 3,
  t2Jours: 3,
  t3Jours: 3,
  t4Jours: 3,
  t1SalaireCent: 7_500_000,
  t2SalaireCent: 7_500_000,
  t3SalaireCent: 7_500_000,
  t4SalaireCent: 7_500_000,
};

function line(patch: Partial<DeclarationLine>): DeclarationLine {
  return { ...GOOD, ...patch };
}

function codes(issues: ValidationIssue[]): string[] {
  return issues.map((i) => (i.field ? `${i.code}@${i.field}` : i.code));
}

describe('cnasKey', () => {
  it.each([
    ['1234567890', 29],
    ['0000000000', 99],
    ['9999999999', null],
    ['8501234567', 38],
    ['12 345-678.90', 29],
    ['123456789', null],
    ['12345678901', null],
    ['１２３４５６７８９０', null],
    ['', null],
  ])('%j gives %j', (text, key) => {
    expect(cnasKey(text)).toBe(key);
  });

  it('finds the boundary where the sum reaches 99', () => {
    // S = 2 × (9+9+9+9+8) + (9+9+9+9+1) = 88 + 37 = 125 … choose sums 98 and 99 directly.
    // 9090909090: S = 2 × 45 + 0 = 90, key 9; 9191919190: S = 90 + 4 = 94, key 5.
    expect(cnasKey('9090909090')).toBe(9);
    expect(cnasKey('9191919190')).toBe(5);
    // 9494949490: S = 90 + 16 = 106; 9090909098: S = 90 + 8 = 98, key 1; 9090909099: S = 99, none.
    expect(cnasKey('9090909098')).toBe(1);
    expect(cnasKey('9090909099')).toBeNull();
  });
});

describe('readDate', () => {
  it.each([
    ['15/03/1985', 'ok', 19850315],
    ['15.03.1985', 'ok', 19850315],
    ['15-03/1985', 'ok', 19850315],
    ['1985-03-15', 'ok', 19850315],
    ['15031985', 'ok', 19850315],
    [' \u00a015/03/1985\t', 'ok', 19850315],
    ['29/02/2000', 'ok', 20000229],
    ['29/02/2024', 'ok', 20240229],
    ['31/12/0100', 'ok', 1001231],
    ['00/00/1985', 'partial', 19850000],
    ['00/00/0000', 'partial', 0],
    ['19850315', 'invalid', 3_158_519],
    ['00/03/1985', 'invalid', 19850300],
    ['15/00/1985', 'invalid', 19850015],
    ['31/04/1985', 'invalid', 19850431],
    ['29/02/1900', 'invalid', 19000229],
    ['29/02/2023', 'invalid', 20230229],
    ['01/01/0085', 'invalid', 850101],
    ['32/01/1985', 'invalid', 19850132],
    ['12-45-6789', 'invalid', 67894512],
    ['0000-00-00', 'partial', 0],
  ])('%j reads %s (%i)', (text, st, ymd) => {
    expect(readDate(text)).toEqual({ st, ymd });
  });

  it.each([
    ['1985/03/15'],
    ['15/3/1985'],
    ['15_03_1985'],
    ['15/03/85'],
    ['1985.03.15'],
    ['15/03/1985 12:00'],
    ['１５/03/1985'],
    ['abc'],
    ['1985-03-1x'],
    ['15/03/198x'],
    ['1503198x'],
    ['15/03-1985x'],
    ['12-4-6-890'],
    ['+1031985'],
  ])('%j has no known form', (text) => {
    expect(readDate(text)).toEqual({ st: 'format' });
  });

  it.each([[undefined], [''], ['   '], ['\u3000\ufeff']])('%j is empty', (text) => {
    expect(readDate(text)).toEqual({ st: 'empty' });
  });
});

describe('foldName', () => {
  it.each([
    ['Éloïse', 'Eloise'],
    ['Œdipe', 'oedipe'],
    ['cœur', 'coeur'],
    ['Lætitia', 'Laetitia'],
    ['Æsop', 'aesop'],
    ['  François\u202f', 'Francois'],
    ['Søren', 'Søren'],
    ['بن علي', 'بن علي'],
  ])('%j folds to %j', (text, folded) => {
    expect(foldName(text)).toBe(folded);
  });
});

describe('snmgFor', () => {
  it.each([
    [2025, 2_000_000],
    [2025.9, 2_000_000],
    [2020, 2_000_000],
    [2019, 1_800_000],
    [2012, 1_800_000],
    [2011, 1_500_000],
    [2010, 1_500_000],
    [2009, 0],
    [1999, 0],
    [2026, 2_400_000],
    [2030, 2_400_000],
    [undefined, 2_400_000],
    [null, 2_400_000],
  ])('%j gives %i', (annee, snmg) => {
    expect(snmgFor(annee)).toBe(snmg);
  });
});

describe('validateLine', () => {
  it('finds nothing on a sound line', () => {
    expect(validateLine(GOOD, 2024)).toEqual([]);
  });

  // One row per code (and per variant of a message): the line patch raises
  // exactly that issue, with both messages written out in full.
  it.each<[string, Partial<DeclarationLine>, string | undefined, string, string]>([
    [
      'NAS_SANITIZED',
      { nas: '85-0123456738' },
      'nas',
      'NAS "85-0123456738" contient des caractères non numériques — ignorés à l\'export.',
      'رقم الضمان "85-0123456738" يحوي أحرفًا غير رقمية — تُهمل عند التصدير.',
    ],
    [
      'NAS_BAD_STRUCTURE',
      { nas: '850000456746' },
      'nas',
      "NAS 850000456746 : n° d'acte de naissance « 0000 » improbable.",
      'رقم الضمان 850000456746: البنية رقم عقد الميلاد «0000» غير معقولة.',
    ],
    [
      'NAS_BAD_STRUCTURE',
      { nas: '850000000078' },
      'nas',
      "NAS 850000000078 : n° d'acte de naissance « 0000 » + série d'enregistrement « 0000 » improbable.",
      'رقم الضمان 850000000078: البنية رقم عقد الميلاد «0000» وسلسلة التسجيل «0000» غير معقولة.',
    ],
    [
      'NAS_KEY_IMPOSSIBLE',
      { nas: '859999999901' },
      'nas',
      "NAS 859999999901 : la base ne peut porter de clé CNAS valide (calcul hors plage) — numéro improbable, vérifier l'attestation.",
      'رقم الضمان 859999999901: القاعدة لا تحمل مفتاحًا صالحًا أصلًا (حساب خارج المجال) — رقم غير مرجَّح، راجعوا شهادة CNAS.',
    ],
    [
      'NAS_KEY_MISMATCH',
      { nas: '850123456705' },
      'nas',
      "NAS 850123456705 : clé 05 incohérente (clé calculée 38) — vérifier l'attestation CNAS.",
      'رقم الضمان 850123456705: المفتاح 05 غير متسق (المفتاح المحسوب 38) — راجعوا شهادة CNAS.',
    ],
    [
      'NAS_NO_CLE',
      { nas: '8501234567' },
      'nas',
      "NAS 8501234567 sans clé — saisir les 12 chiffres de l'attestation CNAS (clé calculée probable : 38).",
      'رقم الضمان 8501234567 بلا مفتاح — أدخلوا الـ12 رقمًا من شهادة CNAS (المفتاح المحسوب المرجَّح: 38).',
    ],
    [
      'NAS_NO_CLE',
      { nas: '8599999999' },
      'nas',
      "NAS 8599999999 sans clé — saisir les 12 chiffres de l'attestation CNAS.",
      'رقم الضمان 8599999999 بلا مفتاح — أدخلوا الـ12 رقمًا من شهادة CNAS.',
    ],
    [
      'NAS_BAD_LENGTH',
      { nas: '85012345673' },
      'nas',
      'N° de sécurité sociale invalide ("85012345673") : 10 ou 12 chiffres attendus.',
      'رقم الضمان الاجتماعي غير صالح ("85012345673"): يُنتظَر 10 أو 12 رقمًا.',
    ],
    ['NAME_MISSING', { nom: '  ' }, 'nom', 'Nom obligatoire.', 'اللقب إلزامي.'],
    ['NAME_MISSING', { prenom: '\u00a0' }, 'prenom', 'Prénom obligatoire.', 'الاسم إلزامي.'],
    [
      'NAME_NON_LATIN',
      { nom: 'بن علي' },
      'nom',
      "Nom contient des caractères hors latin — saisir la forme figurant sur l'attestation CNAS.",
      'اللقب يحوي أحرفًا غير لاتينية — أدخلوا الصيغة الواردة في شهادة CNAS.',
    ],
    [
      'NAME_NON_LATIN',
      { prenom: 'Søren' },
      'prenom',
      "Prénom contient des caractères hors latin — saisir la forme figurant sur l'attestation CNAS.",
      'الاسم يحوي أحرفًا غير لاتينية — أدخلوا الصيغة الواردة في شهادة CNAS.',
    ],
    [
      'NAISSANCE_MISSING',
      { dateNaissance: undefined },
      'dateNaissance',
      'Date de naissance obligatoire.',
      'تاريخ الميلاد إلزامي.',
    ],
    [
      'NAISSANCE_FORMAT',
      { dateNaissance: ' 1985/03/15' },
      'dateNaissance',
      'Date de naissance illisible (" 1985/03/15") — format JJ/MM/AAAA.',
      'تاريخ الميلاد غير مقروء (" 1985/03/15") — الصيغة JJ/MM/AAAA.',
    ],
    [
      'NAISSANCE_INVALID',
      { dateNaissance: '31/04/1985' },
      'dateNaissance',
      'Date de naissance impossible ("31/04/1985").',
      'تاريخ ميلاد مستحيل ("31/04/1985").',
    ],
    [
      'NAISSANCE_PARTIAL',
      { dateNaissance: '00/00/1985 ' },
      'dateNaissance',
      'Date de naissance à jour/mois inconnus ("00/00/1985 ") — tolérée par le portail, vérifier l\'attestation CNAS.',
      'تاريخ ميلاد بيوم/شهر مجهولين ("00/00/1985 ") — تقبله البوابة، لكن راجعوا شهادة CNAS.',
    ],
    [
      'AGE_IMPLAUSIBLE',
      { nas: '110123456756', dateNaissance: '01/01/2011' },
      'dateNaissance',
      'Année de naissance 2011 improbable — année de saisie au lieu de naissance ?',
      'سنة ميلاد 2011 غير معقولة — هل كُتبت سنة الإدخال مكان الميلاد؟',
    ],
    [
      'NAS_BIRTH_MISMATCH',
      { dateNaissance: '01/01/1990' },
      'nas',
      'NAS 850123456738 : préfixe 85 ≠ année de naissance 90 — vérifier le NAS ou la date.',
      'رقم الضمان 850123456738: البادئة 85 ≠ سنة الميلاد 90 — راجعوا الرقم أو التاريخ.',
    ],
    [
      'DATE_FORMAT',
      { dateEntree: '2020/01/01' },
      'dateEntree',
      'Date d\'entrée illisible ("2020/01/01") — exportée vide.',
      'تاريخ الدخول غير مقروء ("2020/01/01") — يُصدَّر فارغًا.',
    ],
    [
      'DATE_INVALID',
      { dateSortie: '30/02/2023' },
      'dateSortie',
      'Date de sortie impossible ("30/02/2023").',
      'تاريخ الخروج مستحيل ("30/02/2023").',
    ],
    [
      'DATE_PARTIAL',
      { dateEntree: '00/00/2020' },
      'dateEntree',
      'Date d\'entrée à jour/mois inconnus ("00/00/2020") — vérifier.',
      'تاريخ الدخول بيوم/شهر مجهولين ("00/00/2020") — راجعوه.',
    ],
    [
      'DATES_INCOHERENT',
      { dateEntree: '10/05/2022', dateSortie: '09/05/2022' },
      'dateSortie',
      "Date de sortie antérieure à la date d'entrée.",
      'تاريخ الخروج يسبق تاريخ الدخول.',
    ],
    [
      'DAYS_INVALID',
      { t2Jours: 4, t2SalaireCent: 9_000_000 },
      't2Jours',
      "T2 : 4 mois (plafond 3 pour l'unité M) — corriger la paie puis relire le dossier.",
      'T2: المدة 4 (السقف 3 للوحدة M) — صحّحوا الأجور ثم أعيدوا قراءة المجلد.',
    ],
    [
      'SALARY_NEGATIVE',
      { t3SalaireCent: -100 },
      't3Salaire',
      'T3 : montant négatif — corriger la paie puis relire le dossier.',
      'T3: مبلغ سالب — صحّحوا الأجور ثم أعيدوا قراءة المجلد.',
    ],
    [
      'DAYS_WITHOUT_SALARY',
      { t4Jours: 2, t4SalaireCent: 0 },
      't4Salaire',
      'T4 : 2 mois déclaré(s) mais salaire nul.',
      'T4: مدة 2 مصرَّح بها لكن الأجر معدوم.',
    ],
    [
      'SALARY_WITHOUT_DAYS',
      { t1Jours: 0 },
      't1Jours',
      'T1 : salaire déclaré mais durée nulle.',
      'T1: أجر مصرَّح به لكن المدة معدومة.',
    ],
    [
      'SALARY_BELOW_SNMG',
      { t1SalaireCent: 5_999_999 },
      't1Salaire',
      'T1 : salaire mensuel moyen sous le SNMG (20 000 DA) — montant net saisi ?',
      'T1: متوسط الأجر الشهري دون الأجر الأدنى SNMG (\u206620.000\u2069 دج) — هل أُدخل الصافي؟',
    ],
    [
      'SALARY_ZERO',
      {
        t1Jours: 0,
        t2Jours: 0,
        t3Jours: 0,
        t4Jours: 0,
        t1SalaireCent: 0,
        t2SalaireCent: 0,
        t3SalaireCent: 0,
        t4SalaireCent: 0,
      },
      undefined,
      "Salarié sans aucune durée ni salaire sur l'année.",
      'أجير بلا مدة ولا أجر على مدار السنة.',
    ],
    [
      'PERIOD_GAP',
      { t2Jours: 0, t2SalaireCent: 0 },
      't3Jours',
      'T3 renseigné alors que le trimestre précédent est vide.',
      'T3 معبَّأ بينما الفصل السابق فارغ.',
    ],
  ])('%s', (code, patch, field, message, messageAr) => {
    const issues = validateLine(line(patch), 2024);
    expect(issues).toHaveLength(1);
    const expected: ValidationIssue = {
      severity: issues[0]!.severity,
      code,
      message,
      messageAr,
      ...(field !== undefined && { field }),
      lineIndex: 4,
      rowHint: 7,
    };
    expect(issues[0]).toStrictEqual(expected);
  });

  it.each([
    ['NAS_SANITIZED', 'warning'],
    ['NAS_BAD_LENGTH', 'error'],
    ['NAME_MISSING', 'error'],
    ['NAISSANCE_MISSING', 'error'],
    ['NAISSANCE_PARTIAL', 'warning'],
    ['DAYS_INVALID', 'error'],
    ['SALARY_NEGATIVE', 'error'],
    ['SALARY_BELOW_SNMG', 'warning'],
    ['SALARY_ZERO', 'warning'],
  ])('%s has severity %s', (code, severity) => {
    const patches: Record<string, Partial<DeclarationLine>> = {
      NAS_SANITIZED: { nas: '85.0123456738' },
      NAS_BAD_LENGTH: { nas: '85' },
      NAME_MISSING: { nom: '' },
      NAISSANCE_MISSING: { dateNaissance: '' },
      NAISSANCE_PARTIAL: { dateNaissance: '00/00/1985' },
      DAYS_INVALID: { t1Jours: -1 },
      SALARY_NEGATIVE: { t1SalaireCent: -1 },
      SALARY_BELOW_SNMG: { t1SalaireCent: 1 },
      SALARY_ZERO: {
        t1Jours: 0,
        t2Jours: 0,
        t3Jours: 0,
        t4Jours: 0,
        t1SalaireCent: 0,
        t2SalaireCent: 0,
        t3SalaireCent: 0,
        t4SalaireCent: 0,
      },
    };
    const issue = validateLine(line(patches[code]!), 2024).find((i) => i.code === code);
    expect(issue?.severity).toBe(severity);
  });
});

describe('NAS rules', () => {
  it.each([
    ['123456789029', []],
    ['123456789030', ['NAS_KEY_MISMATCH']],
    ['1299999999', ['NAS_NO_CLE']],
    ['12 3456 7890 29', []],
    ['12-3456-7890-29', ['NAS_SANITIZED']],
    ['12.3456.7890.29', ['NAS_SANITIZED']],
    ['1234567890123', ['NAS_BAD_LENGTH']],
    ['12345678901', ['NAS_BAD_LENGTH']],
    ['', ['NAS_BAD_LENGTH']],
    ['abc', ['NAS_SANITIZED', 'NAS_BAD_LENGTH']],
    ['１２３４５６７８９０２９', ['NAS_SANITIZED', 'NAS_BAD_LENGTH']],
  ])('%j raises %j', (nas, expected) => {
    // Born 1912 so the prefix 12 matches and only the NAS rules speak (2024 − 1912 = 112 is too old,
    // so give no year to the age rule).
    const issues = validateLine(line({ nas, dateNaissance: '01/01/1912' }), undefined);
    expect(issues.map((i) => i.code).filter((c) => c.startsWith('NAS'))).toEqual(expected);
  });

  it('shows the 1234567890 hint as 29', () => {
    const [issue] = validateLine(line({ nas: '1234567890', dateNaissance: '01/01/1912' }), undefined);
    expect(issue?.message).toContain('CNAS (clé calculée probable : 29).');
  });

  it('writes {nas} untrimmed and braces or dollar signs in it literally', () => {
    const nas = ' 12{digits}$&$1 ';
    const issues = validateLine(line({ nas }), 2024);
    expect(issues[0]?.message).toBe(`NAS "${nas}" contient des caractères non numériques — ignorés à l'export.`);
    expect(issues[1]?.message).toBe(`N° de sécurité sociale invalide ("${nas}") : 10 ou 12 chiffres attendus.`);
  });

  it('checks the NAS prefix against the birth year', () => {
    expect(codes(validateLine(line({ nas: '1234567890', dateNaissance: '15/03/1985' }), 2024))).toEqual([
      'NAS_NO_CLE@nas',
      'NAS_BIRTH_MISMATCH@nas',
    ]);
    // Base 0512345678: S = 2 × (0+1+3+5+7) + (5+2+4+6+8) = 57, key 42.
    expect(validateLine(line({ nas: '051234567842', dateNaissance: '01/06/2005' }), 2024)).toEqual([]);
    // A partial date still gives its year; an 11-digit number takes no part.
    expect(codes(validateLine(line({ dateNaissance: '00/00/1990' }), 2024))).toEqual([
      'NAISSANCE_PARTIAL@dateNaissance',
      'NAS_BIRTH_MISMATCH@nas',
    ]);
    expect(codes(validateLine(line({ nas: '12345678901', dateNaissance: '01/01/1990' }), 2024))).toEqual([
      'NAS_BAD_LENGTH@nas',
    ]);
  });
});

describe('names', () => {
  it.each([
    ['Éloïse', []],
    ['Œdipe', []],
    ["O'Brien-Smith", []],
    ['بن علي', ['NAME_NON_LATIN@nom']],
    ['Weiß', ['NAME_NON_LATIN@nom']],
    ['Bjørn', ['NAME_NON_LATIN@nom']],
    [' \t', ['NAME_MISSING@nom']],
    ['\u00a0\u2003', ['NAME_MISSING@nom']],
  ])('nom %j raises %j', (nom, expected) => {
    expect(codes(validateLine(line({ nom }), 2024))).toEqual(expected);
  });

  it('reports both missing names before both non-Latin ones', () => {
    expect(codes(validateLine(line({ nom: '', prenom: '' }), 2024))).toEqual([
      'NAME_MISSING@nom',
      'NAME_MISSING@prenom',
    ]);
    expect(codes(validateLine(line({ nom: 'علي', prenom: '' }), 2024))).toEqual([
      'NAME_MISSING@prenom',
      'NAME_NON_LATIN@nom',
    ]);
  });
});

describe('AGE_IMPLAUSIBLE', () => {
  // The NAS is left short of a key so that its prefix does not speak.
  it.each([
    ['01/01/2010', false],
    ['31/12/2011', true],
    ['01/01/1919', false],
    ['31/12/1918', true],
    ['00/00/2011', true],
  ])('born %s in 2024: %s', (dateNaissance, raised) => {
    const issues = validateLine(line({ nas: '12345', dateNaissance }), 2024);
    expect(issues.some((i) => i.code === 'AGE_IMPLAUSIBLE')).toBe(raised);
  });

  it('a partial birth date raises both the partial and the age warning', () => {
    expect(codes(validateLine(line({ nas: '110123456756', dateNaissance: '00/00/2011' }), 2024))).toEqual([
      'NAISSANCE_PARTIAL@dateNaissance',
      'AGE_IMPLAUSIBLE@dateNaissance',
    ]);
  });

  it.each([[undefined], [null], [0]])('is not judged when the year is %j', (annee) => {
    const issues = validateLine(line({ nas: '110123456756', dateNaissance: '01/01/2011' }), annee);
    expect(issues.map((i) => i.code)).not.toContain('AGE_IMPLAUSIBLE');
  });
});

describe('entry and leaving dates', () => {
  it.each([
    [{ dateEntree: '10/05/2022', dateSortie: '10/05/2022' }, []],
    [{ dateEntree: '10/05/2022', dateSortie: '2022-05-09' }, ['DATES_INCOHERENT@dateSortie']],
    [{ dateEntree: '10/05/2022', dateSortie: '9/5/2022' }, ['DATE_FORMAT@dateSortie']],
    [{ dateEntree: '00/00/2022', dateSortie: '01/01/2021' }, ['DATE_PARTIAL@dateEntree']],
    [{ dateEntree: 'x', dateSortie: '31/11/2022' }, ['DATE_FORMAT@dateEntree', 'DATE_INVALID@dateSortie']],
    [{ dateEntree: undefined, dateSortie: ' ' }, []],
  ])('%j raises %j', (patch, expected) => {
    expect(codes(validateLine(line(patch), 2024))).toEqual(expected);
  });
});

describe('quarter rules', () => {
  const zero = {
    t1Jours: 0,
    t2Jours: 0,
    t3Jours: 0,
    t4Jours: 0,
    t1SalaireCent: 0,
    t2SalaireCent: 0,
    t3SalaireCent: 0,
    t4SalaireCent: 0,
  };

  it.each([
    [2025, 5_999_999, true, '20\u202f000'],
    [2025, 6_000_000, false, ''],
    [2026, 7_199_999, true, '24\u202f000'],
    [2026, 7_200_000, false, ''],
    [2019, 5_399_999, true, '18\u202f000'],
    [2019, 5_400_000, false, ''],
    [2011, 4_499_999, true, '15\u202f000'],
    [2011, 4_500_000, false, ''],
    // No SNMG is known before 2010: even a tiny salary is not held to one.
    [2009, 1, false, ''],
  ])('%i, 3 months at %i centimes: below SNMG %s', (annee, amount, below, shown) => {
    const issues = validateLine(line({ t1SalaireCent: amount }), annee).filter((i) => i.code === 'SALARY_BELOW_SNMG');
    expect(issues.length).toBe(below ? 1 : 0);
    if (below)
      expect(issues[0]?.message).toBe(`T1 : salaire mensuel moyen sous le SNMG (${shown} DA) — montant net saisi ?`);
  });

  it('holds a year-less line to the later SNMG', () => {
    const [issue] = validateLine(line({ t1SalaireCent: 7_199_999, dateNaissance: '01/01/1985' }), undefined);
    expect(issue?.message).toBe('T1 : salaire mensuel moyen sous le SNMG (24 000 DA) — montant net saisi ?');
    expect(issue?.messageAr).toBe(
      'T1: متوسط الأجر الشهري دون الأجر الأدنى SNMG (\u206624.000\u2069 دج) — هل أُدخل الصافي؟',
    );
  });

  // A fractional duration prorates the SNMG: 1.5 months are held to 1.5 × SNMG.
  it.each([
    [1.5, 2_999_999, true],
    [1.5, 3_000_000, false],
    [0.5, 999_999, true],
    [0.5, 1_000_000, false],
  ])('%d months at %i centimes: below SNMG %s', (months, amount, below) => {
    const issues = validateLine(line({ t1Jours: months, t1SalaireCent: amount }), 2024);
    expect(issues.some((i) => i.code === 'SALARY_BELOW_SNMG')).toBe(below);
  });

  it.each([
    [{ t1Jours: 4, t1SalaireCent: 9_000_000 }, ['DAYS_INVALID@t1Jours']],
    [{ t1Jours: -1 }, ['DAYS_INVALID@t1Jours']],
    [{ t1Jours: 255, t1SalaireCent: 1_000_000_000 }, ['DAYS_INVALID@t1Jours']],
    [{ t1SalaireCent: -5 }, ['SALARY_NEGATIVE@t1Salaire']],
    [{ t1Jours: 0, t1SalaireCent: -5 }, ['SALARY_NEGATIVE@t1Salaire']],
    [{ t1SalaireCent: 0 }, ['DAYS_WITHOUT_SALARY@t1Salaire']],
    [{ t1Jours: 0 }, ['SALARY_WITHOUT_DAYS@t1Jours']],
  ])('%j raises %j', (patch, expected) => {
    expect(codes(validateLine(line(patch), 2024))).toEqual(expected);
  });

  it('writes a negative duration with its sign', () => {
    const [issue] = validateLine(line({ t3Jours: -2 }), 2024);
    expect(issue?.message).toBe("T3 : -2 mois (plafond 3 pour l'unité M) — corriger la paie puis relire le dossier.");
    expect(issue?.messageAr).toBe('T3: المدة -2 (السقف 3 للوحدة M) — صحّحوا الأجور ثم أعيدوا قراءة المجلد.');
  });

  it.each([
    [
      'T1 active, T2 empty, T3 active',
      { t1Jours: 3, t1SalaireCent: 9e6, t3Jours: 3, t3SalaireCent: 9e6 },
      ['PERIOD_GAP@t3Jours'],
    ],
    [
      'T1 empty, T2 active, T3 empty, T4 active',
      { t2Jours: 3, t2SalaireCent: 9e6, t4Jours: 3, t4SalaireCent: 9e6 },
      ['PERIOD_GAP@t4Jours'],
    ],
    ['T1 empty, T2 and T3 active', { t2Jours: 3, t2SalaireCent: 9e6, t3Jours: 3, t3SalaireCent: 9e6 }, []],
    [
      'no active quarter, T2 salary without duration',
      { t2SalaireCent: 9e6 },
      ['SALARY_WITHOUT_DAYS@t2Jours', 'PERIOD_GAP@t2Jours'],
    ],
    [
      'T1 months only, T2 empty, T3 active: nothing before T3 is a gap',
      { t1Jours: 1, t3Jours: 3, t3SalaireCent: 9e6 },
      ['DAYS_WITHOUT_SALARY@t1Salaire'],
    ],
    [
      'two gaps after the first active quarter: one issue',
      { t1Jours: 3, t1SalaireCent: 9e6, t3Jours: 3, t3SalaireCent: 9e6, t4Jours: 0 },
      ['PERIOD_GAP@t3Jours'],
    ],
    ['only T4 active', { t4Jours: 3, t4SalaireCent: 9e6 }, []],
  ])('%s', (_name, patch, expected) => {
    expect(codes(validateLine(line({ ...zero, ...patch }), 2024))).toEqual(expected);
  });

  it('raises SALARY_ZERO without a field on an empty line', () => {
    const issues = validateLine(line(zero), 2024);
    expect(issues).toHaveLength(1);
    expect(issues[0]).not.toHaveProperty('field');
    expect(issues[0]).toMatchObject({ code: 'SALARY_ZERO', lineIndex: 4, rowHint: 7 });
  });
});

describe('validateLines', () => {
  it('puts the year issue first, then each line with its duplicate warning before its own issues', () => {
    const lines = [
      line({ lineIndex: 0, empIndex: 0 }),
      line({ lineIndex: 1, empIndex: 1, nas: '9999999999', dateNaissance: '01/01/1999' }),
      line({ lineIndex: 2, empIndex: 3, nas: '8501234567' }),
      line({ lineIndex: 5, empIndex: 8, nas: '8501234567-99' }),
    ];
    const issues = validateLines(lines, 1999, NOW);
    expect(issues.map((i) => [i.code, i.lineIndex ?? null])).toEqual([
      ['ANNEE_INVALID', null],
      ['NAS_NO_CLE', 1],
      ['AGE_IMPLAUSIBLE', 1],
      ['NAS_DUPLICATE', 2],
      ['NAS_NO_CLE', 2],
      ['NAS_DUPLICATE', 5],
      ['NAS_SANITIZED', 5],
      ['NAS_KEY_MISMATCH', 5],
    ]);
    expect(issues[3]).toStrictEqual({
      severity: 'warning',
      code: 'NAS_DUPLICATE',
      message: 'NAS 8501234567 déclaré deux fois (lignes 1 et 3).',
      messageAr: 'رقم الضمان 8501234567 مصرَّح به مرتين (السطران 1 و3).',
      field: 'nas',
      lineIndex: 2,
      rowHint: 4,
    });
    expect(issues[5]?.message).toBe('NAS 8501234567 déclaré deux fois (lignes 1 et 6).');
  });

  it('compares bases only: a 13-digit number still takes part, a short one does not', () => {
    const lines = [
      line({ lineIndex: 0, nas: '850123456712' }),
      line({ lineIndex: 1, nas: '8501234567123' }),
      line({ lineIndex: 2, nas: '850123' }),
      line({ lineIndex: 3, nas: '850123' }),
    ];
    const dup = validateLines(lines, 2024, NOW).filter((i) => i.code === 'NAS_DUPLICATE');
    expect(dup.map((i) => i.lineIndex)).toEqual([1]);
  });

  it('gives no issues for no lines in a sound year', () => {
    expect(validateLines([], 2024, NOW)).toEqual([]);
  });
});

describe('odd input', () => {
  const odd: Partial<DeclarationLine>[] = [
    {},
    { nas: '', nom: '', prenom: '', dateNaissance: '15031985', t1Jours: 3, t1SalaireCent: 7500000 },
    { nas: '12 34 x', dateEntree: '31/02/2020', t1Jours: 2.5, t2Jours: -1, t3SalaireCent: -1 },
  ];
  it.each(odd.map((l, i) => [i, l]))('odd line %i gives issues, never an exception', (_i, l) => {
    const annees = [2024, 2024.5, NaN, undefined, null, -1];
    for (const annee of annees) {
      expect(() => validateLines([line(l)], annee, NOW)).not.toThrow();
      expect(Array.isArray(validateLine(line(l), annee))).toBe(true);
    }
  });
});

describe('validateLines across runs', () => {
  const lines = [
    line({ lineIndex: 0, empIndex: 0 }),
    line({ lineIndex: 1, empIndex: 1, nas: '1234567890', t2SalaireCent: 100 }),
    line({ lineIndex: 2, empIndex: 2, nas: '8501234567' }),
  ];

  it('gives the same issues when run again on equal lines', () => {
    const first = validateLines(lines, 2024, NOW);
    expect(
      validateLines(
        lines.map((l) => ({ ...l })),
        2024,
        NOW,
      ),
    ).toStrictEqual(first);
  });

  it('places a line that moved at its new position', () => {
    validateLines(lines, 2024, NOW);
    const moved = lines.slice(1).map((l) => ({ ...l, lineIndex: l.lineIndex + 5, empIndex: l.empIndex + 7 }));
    const issues = validateLines(moved, 2024, NOW);
    expect(issues.map((i) => [i.code, i.lineIndex, i.rowHint])).toEqual([
      ['NAS_NO_CLE', 6, 9],
      ['NAS_BIRTH_MISMATCH', 6, 9],
      ['SALARY_BELOW_SNMG', 6, 9],
      ['NAS_NO_CLE', 7, 10],
    ]);
    expect(issues).toStrictEqual(
      validateLines(
        moved.map((l) => ({ ...l })),
        2024,
        NOW,
      ),
    );
  });

  it('checks a changed line afresh, even the same object changed in place', () => {
    const own = lines.map((l) => ({ ...l }));
    validateLines(own, 2024, NOW);
    own[0]!.nom = '';
    expect(codes(validateLines(own, 2024, NOW).filter((i) => i.lineIndex === 0))).toEqual(['NAME_MISSING@nom']);
  });

  it('checks every line afresh for another year', () => {
    const rich = [line({ t1SalaireCent: 6_500_000 })];
    expect(validateLines(rich, 2025, NOW)).toEqual([]);
    expect(codes(validateLines(rich, 2026, NOW))).toEqual(['SALARY_BELOW_SNMG@t1Salaire']);
    expect(validateLines(rich, 2025, NOW)).toEqual([]);
  });

  it('keeps an issue without field without one when the line moves', () => {
    const empty = {
      t1Jours: 0,
      t2Jours: 0,
      t3Jours: 0,
      t4Jours: 0,
      t1SalaireCent: 0,
      t2SalaireCent: 0,
      t3SalaireCent: 0,
      t4SalaireCent: 0,
    };
    validateLines([line({ ...empty, lineIndex: 0, empIndex: 0 })], 2024, NOW);
    const [issue] = validateLines([line({ ...empty, lineIndex: 2, empIndex: 3 })], 2024, NOW);
    expect(issue).toStrictEqual({
      severity: 'warning',
      code: 'SALARY_ZERO',
      message: "Salarié sans aucune durée ni salaire sur l'année.",
      messageAr: 'أجير بلا مدة ولا أجر على مدار السنة.',
      lineIndex: 2,
      rowHint: 4,
    });
  });

  it('places two lines with the same content each at its own position', () => {
    const twins = [line({ lineIndex: 0, empIndex: 0, nom: '' }), line({ lineIndex: 3, empIndex: 4, nom: '' })];
    const issues = validateLines(twins, 2024, NOW);
    expect(issues.map((i) => [i.code, i.lineIndex, i.rowHint])).toEqual([
      ['NAME_MISSING', 0, 1],
      ['NAS_DUPLICATE', 3, 5],
      ['NAME_MISSING', 3, 5],
    ]);
  });
});

describe('validateLines on many lines sharing one number', () => {
  it('checks each line for itself', () => {
    const many = Array.from({ length: 40 }, (_, i) =>
      line({ lineIndex: i, empIndex: i, nas: '', nom: i % 2 ? 'Benali' : '', t1SalaireCent: 7_500_000 + i }),
    );
    for (let run = 0; run < 2; run++) {
      const issues = validateLines(many, 2024, NOW);
      expect(issues.filter((i) => i.code === 'NAME_MISSING').map((i) => i.lineIndex)).toEqual(
        many.filter((_, i) => i % 2 === 0).map((l) => l.lineIndex),
      );
      expect(issues.filter((i) => i.code === 'NAS_BAD_LENGTH')).toHaveLength(40);
    }
  });
});
