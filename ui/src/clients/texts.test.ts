import { describe, expect, it } from 'vitest';
import { clientCountText } from './texts';

describe('client texts that begin with a count', () => {
  it.each([
    [
      'carriedRefused',
      1,
      '1 matricule repris par une autre personne : rien repris',
      'رقم تسجيل واحد أُعيد استعماله لشخص آخر: لم يُسترجع شيء',
    ],
    [
      'carriedRefused',
      2,
      '2 matricules repris par une autre personne : rien repris',
      'رقما تسجيل أُعيد استعمالهما لشخصين آخرين: لم يُسترجع شيء',
    ],
    [
      'carriedRefused',
      11,
      '11 matricules repris par une autre personne : rien repris',
      '11 رقم تسجيل أُعيد استعمالها لأشخاص آخرين: لم يُسترجع شيء',
    ],
    ['doneCorrections', 1, '1 correction déjà faite dans la paie, oubliée', 'تصحيح واحد أُنجز في الأجور، فأُهمل'],
    ['doneCorrections', 4, '4 corrections déjà faites dans la paie, oubliées', '4 تصحيحات أُنجزت في الأجور، فأُهملت'],
    [
      'conflictsTitle',
      2,
      '2 corrections à confirmer : la paie a changé depuis',
      'تصحيحان للتأكيد: تغيّرت الأجور منذ ذلك',
    ],
    [
      'conflictsTitle',
      1,
      '1 correction à confirmer : la paie a changé depuis',
      'تصحيح واحد للتأكيد: تغيّرت الأجور منذ ذلك',
    ],
    ['daysPassed', 1, 'Échéance du 31 janvier 2025 dépassée de 1 jour', 'مضى يوم واحد على أجل 31 جانفي 2025'],
    ['daysPassed', 12, 'Échéance du 31 janvier 2025 dépassée de 12 jours', 'مضى 12 يومًا على أجل 31 جانفي 2025'],
    ['daysLeft', 2, 'J-2 avant le 31 janvier 2025', 'بقي يومان قبل 31 جانفي 2025'],
    ['daysLeft', 5, 'J-5 avant le 31 janvier 2025', 'بقي 5 أيام قبل 31 جانفي 2025'],
  ] as const)('%s with %i', (key, n, fr, ar) => {
    expect(clientCountText('fr', key, n, { y: 2025 })).toBe(fr);
    expect(clientCountText('ar', key, n, { y: 2025 })).toBe(ar);
  });
});
