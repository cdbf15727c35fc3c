import { describe, expect, it } from 'vitest';
import type { Lang } from '../domain';
import { BridgeError, createPlatform, failureText, windowInvoke, type Invoke } from './bridge';

describe('failureText', () => {
  it.each([
    ['Écriture /x: refusé', 'Écriture /x: refusé'],
    [new Error('boom'), 'boom'],
    [{ code: 5 }, '{"code":5}'],
    [42, '42'],
    [undefined, 'undefined'],
  ])('%o reads %s', (reason, text) => {
    expect(failureText(reason)).toBe(text);
  });
});

describe('windowInvoke', () => {
  it('turns any rejection into a BridgeError carrying its text', async () => {
    const win = { __QUARTALO__: { invoke: () => Promise.reject({ why: 'x' }) } } as unknown as Window;
    const error = await windowInvoke(win)('scan_pcpaie_folder', { path: '/p' }).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(BridgeError);
    expect((error as Error).message).toBe('{"why":"x"}');
  });
});

describe('createPlatform', () => {
  function recording(answer: unknown) {
    const calls: [string, Record<string, unknown>][] = [];
    const invoke: Invoke = (command, args) => {
      calls.push([command, args]);
      return Promise.resolve(answer);
    };
    return { calls, platform: createPlatform(invoke) };
  }

  it('counts any folder answer that is not a text as a cancel', async () => {
    for (const answer of [null, undefined, 3, ['/a'], { path: '/a' }]) {
      expect(await recording(answer).platform.pickFolder({ fr: 't', ar: 't' })).toBeNull();
    }
    expect(await recording('/a').platform.pickFolder({ fr: 't', ar: 't' })).toBe('/a');
  });

  it('refuses a scan reply of another shape, saying where it differs', async () => {
    const { platform } = recording({ company: null, employees: [{ matricule: 7 }], years: [], warnings: [] });
    await expect(platform.scanFolder('/p')).rejects.toThrow(
      'Réponse de lecture du dossier mal formée : employees[0].matricule devrait être un texte, reçu un nombre entier.',
    );
  });

  it('sends the bytes as an array of integers', async () => {
    const { calls, platform } = recording(null);
    await platform.writeFile('/p.quartalopack', new Uint8Array([123, 0, 255]));
    expect(calls).toEqual([['write_file_bytes', { path: '/p.quartalopack', data: [123, 0, 255] }]]);
  });
});

describe('pickSaveTarget', () => {
  it('sends companions only when there are any, and reads a text answer', async () => {
    const calls: Record<string, unknown>[] = [];
    const platform = createPlatform((_, args) => {
      calls.push(args);
      return Promise.resolve('/d/x');
    });
    const pack = { name: { fr: 'Pack Quartalo', ar: 'Pack Quartalo' }, extensions: ['quartalopack'] };
    expect(await platform.pickSaveTarget('p.quartalopack', pack)).toBe('/d/x');
    await platform.pickSaveTarget('p.quartalopack', pack, []);
    await platform.pickSaveTarget('D25E1.TXT', { name: { fr: 'DAS', ar: 'DAS' }, extensions: ['TXT'] }, ['D25S1.TXT']);
    const packOptions = {
      defaultPath: 'p.quartalopack',
      filters: [{ name: 'Pack Quartalo', extensions: ['quartalopack'] }],
      language: 'fr',
    };
    expect(calls).toEqual([
      { options: packOptions },
      { options: packOptions },
      {
        options: {
          defaultPath: 'D25E1.TXT',
          filters: [{ name: 'DAS', extensions: ['TXT'] }],
          companions: ['D25S1.TXT'],
          language: 'fr',
        },
      },
    ]);
  });

  it('asks each dialog in the language the page shows when it opens', async () => {
    const calls: Record<string, unknown>[] = [];
    let lang: Lang = 'fr';
    const platform = createPlatform(
      (_, args) => {
        calls.push(args);
        return Promise.resolve(null);
      },
      () => lang,
    );
    const title = { fr: 'Choisir le dossier de paie', ar: 'اختيار مجلد الأجور' };
    const filter = { name: { fr: 'Fichiers DAS (CNAS)', ar: 'ملفات DAS (CNAS)' }, extensions: ['TXT'] };
    await platform.pickFolder(title);
    lang = 'ar';
    await platform.pickFolder(title);
    await platform.pickSaveTarget('D25E1.TXT', filter);
    expect(calls).toEqual([
      { options: { directory: true, multiple: false, title: 'Choisir le dossier de paie', language: 'fr' } },
      { options: { directory: true, multiple: false, title: 'اختيار مجلد الأجور', language: 'ar' } },
      {
        options: {
          defaultPath: 'D25E1.TXT',
          filters: [{ name: 'ملفات DAS (CNAS)', extensions: ['TXT'] }],
          language: 'ar',
        },
      },
    ]);
  });
});
