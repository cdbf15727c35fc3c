// The page's half of bringing a client's work back: 2,000 kept corrections
// sorted against a 2,000-employee folder, and the changes of that page
// computed against the kept work (what each later keystroke costs at most).
// Run with: npx vitest bench --run bench/clients.bench.ts
import { bench, describe } from 'vitest';
import { changesBetween, keptFromPage, keptFromWork } from '../src/clients/changes';
import { restoreCorrections } from '../src/clients/restore';
import { emptyWork, type KeptCorrection } from '../src/clients/types';
import { emptyEmployerForm } from '../src/domain';
import { largeScan } from './page-data';

const scan = largeScan(2000);
const kept: KeptCorrection[] = scan.employees.map((e, i) => ({
  matricule: e.matricule,
  field: ['nom', 'prenom', 'nas', 'naissance'][i % 4]!,
  value: i % 4 === 3 ? '01/01/1990' : 'BENMOHAMED',
  scanned: ([e.nom, e.prenom, e.nas, e.naissance] as const)[i % 4]!,
  at: i,
  person: '',
}));
const work = { ...emptyWork(2024), corrections: kept };

describe('client file, 2,000 corrections', () => {
  bench('restore against the folder', () => {
    restoreCorrections(scan, kept);
  });
  const back = restoreCorrections(scan, kept);
  const page = {
    corrections: back.corrections,
    nas: back.nas,
    excluded: new Set<string>(),
    includeNoCnas: false,
    form: emptyEmployerForm(),
    scannedForm: emptyEmployerForm(),
    status: null,
  };
  const keptChoices = keptFromWork(work);
  bench('changes after one more keystroke', () => {
    changesBetween(keptChoices, page, scan);
  });
  bench('kept form of the page', () => {
    keptFromPage(page);
  });
});
