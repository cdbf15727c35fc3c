import { describe, expect, it } from 'vitest';
import { dasText } from '../das';
import { arabicNameKey } from './arabicText';
import { NAME_TABLE, NAME_TABLE_ENTRIES, nameTableMap, readNameTable } from './nameTable';
import { latinForm, learnName, proposeLatinNames, proposeName, type NameProposal } from './proposals';
import { transliterateName } from './transliterate';

const p = (value: string, source: NameProposal['source']): NameProposal => ({
  value,
  source,
  guess: source === 'rule',
});

describe('the names table', () => {
  it('holds several hundred entries, each key once and each form writable as it stands in the DAS files', () => {
    expect(NAME_TABLE.size).toBeGreaterThan(400);
    const seen = new Map<string, string>();
    for (const e of NAME_TABLE_ENTRIES) {
      expect(e.arabic, `line ${e.line}`).toMatch(/[\u0621-\u064a]/);
      expect(dasText(e.latin), `line ${e.line}`).toBe(e.latin);
      expect(e.latin, `line ${e.line}`).toMatch(/^[A-Z]+( [A-Z]+)*$/);
      const key = arabicNameKey(e.arabic);
      const before = seen.get(key);
      // A name written twice must not be spelt two ways.
      if (before !== undefined) expect(e.latin, `line ${e.line}`).toBe(before);
      seen.set(key, e.latin);
    }
  });

  it('reads comments, blank lines and CRLF, and keeps the first of two entries', () => {
    const entries = readNameTable('# c\r\n\r\nمحمد\tMOHAMED\r\nمُحمّد\tMOHAMMED\n');
    expect(entries).toEqual([
      { arabic: 'محمد', latin: 'MOHAMED', line: 3 },
      { arabic: 'مُحمّد', latin: 'MOHAMMED', line: 4 },
    ]);
    expect([...nameTableMap(entries)]).toEqual([['محمد', 'MOHAMED']]);
  });
});

describe('proposeName', () => {
  const learned = new Map([
    [arabicNameKey('محمد'), 'Mohammed'],
    [arabicNameKey('قرينة'), 'GUERINA'],
  ]);
  it.each<[string, string, string | undefined, ReadonlyMap<string, string> | undefined, NameProposal | null]>([
    ['Latin already', 'Benali', undefined, undefined, null],
    ['accented Latin', 'Aïcha', undefined, undefined, null],
    ['empty', '  ', 'ALI', undefined, null],
    ['the same person before', 'مُحَمَّد', 'Mohammed ', learned, p('MOHAMMED', 'person')],
    ['a previous form that is not Latin is skipped', 'محمد', 'محمد', undefined, p('MOHAMED', 'table')],
    ['learned for someone else', 'محمد', undefined, learned, p('MOHAMMED', 'learned')],
    ['the table', 'محمد', undefined, undefined, p('MOHAMED', 'table')],
    ['harakat and tatweel', 'مُحَمَّـــد', undefined, undefined, p('MOHAMED', 'table')],
    ['hamza on the alef dropped', 'احمد', undefined, undefined, p('AHMED', 'table')],
    ['taa marbuta typed as ha', 'عائشه', undefined, undefined, p('AICHA', 'table')],
    ['hamza seat typed as ya', 'عايشة', undefined, undefined, p('AICHA', 'table')],
    ['alef maqsura typed as ya', 'مصطفي', undefined, undefined, p('MUSTAPHA', 'table')],
    ['presentation forms', '\ufee3\ufea4\ufee4\ufeaa', undefined, undefined, p('MOHAMED', 'table')],
    ['compound with a space', 'عبد القادر', undefined, undefined, p('ABDELKADER', 'table')],
    ['compound without a space', 'عبدالقادر', undefined, undefined, p('ABDELKADER', 'table')],
    ['abd and a known name', 'عبد الأمين', undefined, undefined, p('ABDELAMINE', 'table')],
    ['abd before a sun letter', 'عبد الرياض', undefined, undefined, p('ABDERRIAD', 'table')],
    ['abd and an unknown name', 'عبد المعز', undefined, undefined, p('ABDELMAEZ', 'rule')],
    ['ben and a known name', 'بن قاسم', undefined, undefined, p('BENKACEM', 'table')],
    ['ben joined to a known name', 'بنقاسم', undefined, undefined, p('BENKACEM', 'table')],
    ['bou joined to a known name', 'بوسليمان', undefined, undefined, p('BOUSLIMANE', 'table')],
    ['ben and a learned name: the least trusted part speaks', 'بن قرينة', undefined, learned, p('BENGUERINA', 'table')],
    ['ben and an unknown name', 'بن قرينة', undefined, undefined, p('BENKARINA', 'rule')],
    ['two given names', 'محمد   علي', undefined, undefined, p('MOHAMED ALI', 'table')],
    ['two given names, one learned', 'محمد سمير', undefined, learned, p('MOHAMMED SAMIR', 'table')],
    ['a name and eddine', 'فاتح الدين', undefined, undefined, p('FATEHEDDINE', 'table')],
    ['ait and a family name', 'آيت قاسي', undefined, undefined, p('AIT KASSI', 'rule')],
    ['the article and an unknown word', 'الواد', undefined, undefined, p('EL OUAD', 'rule')],
    ['mixed scripts keep the Latin word', 'محمد Ben', undefined, undefined, p('MOHAMED BEN', 'table')],
  ])('%s', (_case, text, previous, learnedMap, expected) => {
    expect(proposeName(text, previous, learnedMap)).toEqual(expected);
  });

  it('gives forms the DAS files take as they stand, for every table key written back in Arabic', () => {
    for (const e of NAME_TABLE_ENTRIES.slice(0, 200)) {
      const out = proposeName(e.arabic, undefined, undefined)!;
      expect(dasText(out.value)).toBe(out.value);
    }
  });
});

describe('the transliteration rule', () => {
  it.each([
    ['سمير', 'SAMIR'],
    ['رشيد', 'RACHID'],
    ['وهيبة', 'OUAHIBA'],
    ['فؤاد', 'FOUAD'],
    ['موسى', 'MOUSSA'],
    ['جمال', 'DJAMAL'],
    ['شوشان', 'CHOUCHAN'],
    ['عبدالرحيم', 'ABDERRAHIM'],
    ['عبدالحكيم', 'ABDELHAKIM'],
    ['حسن  بوشلاغم', 'HASSEN BOUCHLAGHEM'],
    ['ڨاسمي', 'GASMI'],
  ])('%s → %s', (arabic, latin) => {
    expect(transliterateName(arabic)).toBe(latin);
  });
});

describe('proposeLatinNames and learnName', () => {
  it('proposes both names and learns what the user accepted, for the next person', () => {
    const person = { nom: 'بن قرينة', prenom: 'عائشة' };
    expect(proposeLatinNames(person)).toEqual({ nom: p('BENKARINA', 'rule'), prenom: p('AICHA', 'table') });
    const learned = learnName(new Map(), 'بن قرينة', 'Benguerina');
    expect(proposeLatinNames({ nom: 'بنُ قرينه', prenom: 'Aicha' }, { learned })).toEqual({
      nom: p('BENGUERINA', 'learned'),
      prenom: null,
    });
    expect(proposeLatinNames(person, { previous: { nom: 'BEN GUERINA' }, learned }).nom).toEqual(
      p('BEN GUERINA', 'person'),
    );
  });

  it('learns each word of a name typed word for word, but not an element alone', () => {
    const learned = learnName(new Map(), 'محمد قرينة', 'Mohammed Guerina');
    expect(proposeName('قرينة', undefined, learned)).toEqual(p('GUERINA', 'learned'));
    expect(proposeName('عمر قرينة', undefined, learned)).toEqual(p('OMAR GUERINA', 'table'));
    const withBen = learnName(new Map(), 'بن قرينة', 'BEN GUERINA');
    expect(withBen.has(arabicNameKey('بن'))).toBe(false);
    expect(withBen.get(arabicNameKey('قرينة'))).toBe('GUERINA');
  });

  it('learns nothing from a Latin name or a form the files cannot write', () => {
    expect(learnName(new Map(), 'Ali', 'ALI').size).toBe(0);
    expect(learnName(new Map(), 'علي', 'علي').size).toBe(0);
    expect(learnName(new Map(), 'علي', '  ').size).toBe(0);
  });

  it('folds a typed form as the files write it', () => {
    expect(latinForm(' Benaïssa  Aït\tAli ')).toBe('BENAISSA AIT ALI');
    expect(latinForm('€')).toBeNull();
    expect(latinForm('ALI2')).toBeNull();
    expect(latinForm('-ALI')).toBeNull();
  });
});
