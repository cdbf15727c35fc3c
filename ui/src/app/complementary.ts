// The complementary declaration (type C) of the year on screen: once a normal
// one was filed for the client, the employees it lacked or whose lines changed
// since, as a pack and as a DAS pair, through the workflow's one save path.
import { computed, type ReadonlySignal } from '@preact/signals';
import {
  COMPLEMENTARY_TYPE,
  complementaryDeclaration,
  declarationOf,
  type ComplementaryReason,
  type Declaration,
  type DeclarationLine,
  type EmployeeRecord,
} from '../domain';
import type { FiledDeclaration } from '../clients/filed';
import { createDasOutput } from './dasOutput';
import { complementaryPackFileName } from './fileNames';
import type { Workflow } from './model';
import { createPackOutput } from './packOutput';

/** One employee of the complementary declaration, and why it is there. */
export interface ComplementaryRow {
  readonly line: DeclarationLine;
  readonly reason: ComplementaryReason;
  /** The employee of the scan the line declares. */
  readonly employee: EmployeeRecord | undefined;
}

/** What the export step can say of the complementary declaration. */
export type ComplementaryOffer =
  /** No normal declaration of the year was saved for this client. */
  | { readonly state: 'unfiled' }
  /** Everyone declared today is in the filed declaration, with the same line. */
  | { readonly state: 'nothing'; readonly filed: FiledDeclaration }
  | {
      readonly state: 'offered';
      readonly filed: FiledDeclaration;
      readonly rows: readonly ComplementaryRow[];
      readonly added: number;
      readonly changed: number;
    };

export interface ComplementaryEnv {
  readonly wf: Workflow;
  /** The normal declaration filed for the client and year on screen, if any. */
  readonly filed: ReadonlySignal<FiledDeclaration | null>;
}

const NO_LINES: readonly DeclarationLine[] = [];

export function createComplementary(env: ComplementaryEnv) {
  const { wf, filed } = env;

  const made = computed(() => {
    const normal = filed.value;
    if (normal === null || normal.year !== wf.annee.value) return null;
    return { filed: normal, c: complementaryDeclaration(wf.form.value, normal.lines, wf.lines.value) };
  });

  const offer = computed<ComplementaryOffer>(() => {
    const m = made.value;
    if (m === null) return { state: 'unfiled' };
    if (m.c.lines.length === 0) return { state: 'nothing', filed: m.filed };
    const employees = wf.scan.value?.employees ?? [];
    const rows = m.c.lines.map((line, i) => ({ line, reason: m.c.reasons[i]!, employee: employees[line.empIndex] }));
    return { state: 'offered', filed: m.filed, rows, added: m.c.added, changed: m.c.changed };
  });

  /**
   * The normal declaration of the year already filed, while the one on screen
   * differs from it: a normal save now would replace it, and what the fund
   * needs is the complementary declaration.
   */
  const alreadyFiled = computed<FiledDeclaration | null>(() => {
    const o = offer.value;
    return o.state === 'offered' ? o.filed : null;
  });

  const form = computed(() => made.value?.c.form ?? { ...wf.form.value, typeDeclaration: COMPLEMENTARY_TYPE });
  const lines = computed(() => made.value?.c.lines ?? NO_LINES);
  const blocked = computed(() => wf.blocked.value || lines.value.length === 0);

  /** The complementary declaration whole: its employer, its lines and their totals; nobody left out of it. */
  const declaration = computed<Declaration>(() => {
    const totals: [number, number, number, number] = [0, 0, 0, 0];
    for (const l of lines.value) {
      totals[0] += l.t1SalaireCent;
      totals[1] += l.t2SalaireCent;
      totals[2] += l.t3SalaireCent;
      totals[3] += l.t4SalaireCent;
    }
    return declarationOf(form.value, {
      annee: wf.annee.value,
      lines: lines.value,
      totalsCent: totals,
      yearTotalCent: totals[0] + totals[1] + totals[2] + totals[3],
      leftOut: [],
      leftOutCent: 0,
    });
  });

  const pack = createPackOutput({
    folder: wf.folderInHand,
    payrollFolder: wf.choicesFolder,
    form,
    annee: wf.annee,
    lines,
    busy: wf.busy,
    blocked,
    saveFiles: wf.saveFiles,
    fileName: complementaryPackFileName,
    declarationSaved: wf.declarationSaved,
  });
  const das = createDasOutput({ wf, form, lines });

  return { offer, alreadyFiled, form, lines, declaration, blocked, pack, das };
}

export type Complementary = ReturnType<typeof createComplementary>;
