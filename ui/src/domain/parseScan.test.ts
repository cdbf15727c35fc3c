import { describe, expect, it } from 'vitest';
import { parseScan, ScanShapeError } from './parseScan';

const PREFIX = 'Réponse de lecture du dossier mal formée : ';

function employee(): Record<string, unknown> {
  return {
    matricule: 'E1',
    nom: 'BENALI',
    prenom: 'Karim',
    nas: '850123456738',
    naissance: '1985-03-15',
    entree: '',
    sortie: '',
    fonction: 'Agent',
    noCnas: false,
    nasFixed: false,
    fromPaiesOnly: false,
    years: {
      '2024': [
        { months: 3, centimes: 6000000 },
        { months: 0, centimes: 0 },
        { months: 3, centimes: -150 },
        { months: 1, centimes: 100.5 },
      ],
    },
  };
}

function scan(): Record<string, unknown> {
  return {
    company: { matricule: '1612345678', raisonSociale: 'SARL', adresse: '', centrePayeur: '16001', anneeCloture: 0 },
    employees: [employee(), { ...employee(), matricule: 'E2', years: {} }],
    years: [2024],
    warnings: ['DOSSIER.DTA vide.'],
    stats: { paiesRecords: 12, periodsSkipped: 0, employeesWithSalary: 1 },
  };
}

/** A sound scan with one change made by `spoil`. */
// biome-ignore lint/suspicious/noExplicitAny: a spoiler reaches into the scan at any depth, as JSON would
function spoilt(spoil: (s: Record<string, any>) => void): unknown {
  const s = scan();
  spoil(s);
  return s;
}

describe('parseScan', () => {
  it('returns a sound scan as it is, extra members left alone', () => {
    const sound = { ...scan(), company: null, extra: 'kept' };
    expect(parseScan(sound)).toBe(sound);
    const empty = { company: null, employees: [], years: [], warnings: [], stats: scan()['stats'] };
    expect(parseScan(empty)).toBe(empty);
  });

  it.each([
    ['not an object', () => 'scan', 'la réponse devrait être un objet, reçu un texte.'],
    ['null', () => null, 'la réponse devrait être un objet, reçu null.'],
    ['an array', () => [], 'la réponse devrait être un objet, reçu un tableau.'],
    ['no company member', spoilt((s) => delete s['company']), 'company devrait être un objet, reçu rien.'],
    [
      'a company name that is a number',
      spoilt((s) => (s['company'].raisonSociale = 7)),
      'company.raisonSociale devrait être un texte, reçu un nombre entier.',
    ],
    [
      'a closing year in a text',
      spoilt((s) => (s['company'].anneeCloture = '2024')),
      'company.anneeCloture devrait être un nombre entier, reçu un texte.',
    ],
    [
      'employees as an object',
      spoilt((s) => (s['employees'] = {})),
      'employees devrait être un tableau, reçu un objet.',
    ],
    [
      'an employee that is null',
      spoilt((s) => (s['employees'][1] = null)),
      'employees[1] devrait être un objet, reçu null.',
    ],
    [
      'a number without its text',
      spoilt((s) => (s['employees'][0].nas = 8501234567)),
      'employees[0].nas devrait être un texte, reçu un nombre entier.',
    ],
    [
      'a missing name',
      spoilt((s) => delete s['employees'][1].nom),
      'employees[1].nom devrait être un texte, reçu rien.',
    ],
    [
      'a flag in a text',
      spoilt((s) => (s['employees'][0].noCnas = 'false')),
      'employees[0].noCnas devrait être un booléen, reçu un texte.',
    ],
    [
      'years as an array',
      spoilt((s) => (s['employees'][0].years = [])),
      'employees[0].years devrait être un objet, reçu un tableau.',
    ],
    [
      'a year key that is not digits',
      spoilt((s) => (s['employees'][0].years = { an2024: [] })),
      'employees[0].years devrait être des années en chiffres, reçu la clé "an2024".',
    ],
    [
      'three quarters',
      spoilt((s) => s['employees'][0].years['2024'].pop()),
      'employees[0].years["2024"] devrait être un tableau de 4 trimestres, reçu 3 élément(s).',
    ],
    [
      'a null quarter',
      spoilt((s) => (s['employees'][0].years['2024'][2] = null)),
      'employees[0].years["2024"][2] devrait être un objet, reçu null.',
    ],
    [
      'months with a fraction',
      spoilt((s) => (s['employees'][0].years['2024'][0].months = 1.5)),
      'employees[0].years["2024"][0].months devrait être un nombre entier, reçu un nombre à virgule.',
    ],
    [
      'an amount in a text',
      spoilt((s) => (s['employees'][0].years['2024'][3].centimes = '150000')),
      'employees[0].years["2024"][3].centimes devrait être un nombre, reçu un texte.',
    ],
    [
      'an infinite amount',
      spoilt((s) => (s['employees'][0].years['2024'][3].centimes = Infinity)),
      'employees[0].years["2024"][3].centimes devrait être un nombre, reçu Infinity.',
    ],
    [
      'a year in a text',
      spoilt((s) => (s['years'] = ['2024'])),
      'years[0] devrait être un nombre entier, reçu un texte.',
    ],
    [
      'a warning that is not a text',
      spoilt((s) => s['warnings'].push({ text: 'x' })),
      'warnings[1] devrait être un texte, reçu un objet.',
    ],
    ['no stats', spoilt((s) => delete s['stats']), 'stats devrait être un objet, reçu rien.'],
    [
      'a count that is NaN',
      spoilt((s) => (s['stats'].periodsSkipped = NaN)),
      'stats.periodsSkipped devrait être un nombre entier, reçu NaN.',
    ],
  ])('refuses %s', (_name, make, message) => {
    const value = typeof make === 'function' ? make() : make;
    expect(() => parseScan(value)).toThrow(new ScanShapeError(PREFIX + message));
  });
});
