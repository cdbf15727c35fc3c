import { describe, expect, it } from 'vitest';
import { emptyEmployerForm } from '../domain';
import { clientKey, clientPart, packFileName } from './fileNames';

describe('packFileName', () => {
  it.each([
    ['SARL ENNOUR', '0123456789', 2025, 'DAS-2025-SARL-ENNOUR-0123456789.quartalopack'],
    ['  Éts. Benali & Fils / Sétif ', '0123456789', 2024, 'DAS-2024-Éts-Benali-Fils-Sétif-0123456789.quartalopack'],
    ['مؤسسة النور', '', 2025, 'DAS-2025-مؤسسة-النور.quartalopack'],
    ['', '', 2023, 'DAS-2023.quartalopack'],
    ['../../.bashrc', 'x:y', 2025, 'DAS-2025-bashrc-x-y.quartalopack'],
  ])('%s (%s) in %i is %s', (raisonSociale, matriculeEmployeur, annee, name) => {
    expect(packFileName({ ...emptyEmployerForm(), raisonSociale, matriculeEmployeur }, annee)).toBe(name);
  });

  it('keeps a long name readable', () => {
    expect([...clientPart(`${'A'.repeat(30)} ${'B'.repeat(30)}`)].length).toBeLessThanOrEqual(40);
    expect(clientPart(`${'A'.repeat(39)} B`)).toBe('A'.repeat(39));
  });
});

describe('clientKey', () => {
  it('is the employer number, else the payroll folder', () => {
    const form = { ...emptyEmployerForm(), matriculeEmployeur: ' 0123456789 ' };
    expect(clientKey(form, '/paie/A')).toBe(clientKey(form, '/paie/B'));
    expect(clientKey(emptyEmployerForm(), '/paie/A')).not.toBe(clientKey(emptyEmployerForm(), '/paie/B'));
  });
});
