// Filing with the fund directly: the DAS file pair written beside each other
// from one save dialog, and the printed summary the employer signs; and, once
// a normal declaration was filed, the complementary one. Saves through the
// workflow's save action, so one action runs at a time.
import { action, computed, createModel, signal, type ReadonlySignal } from '@preact/signals';
import {
  declarationSummary,
  nasCorrections,
  typedCorrections,
  type CompletedDeclaration,
  type Correction,
  type DeclarationSummary,
  type SummaryFiles,
} from '../domain';
import { baseName } from '../platform/paths';
import type { FiledDeclaration } from '../clients/filed';
import { createComplementary } from './complementary';
import { createDasOutput, type SavedPair } from './dasOutput';
import type { Workflow } from './model';

/** What filing needs from outside. */
export interface FilingEnv {
  readonly wf: Workflow;
  /** The normal declaration filed for the client and year on screen; none without a client file. */
  readonly filed?: ReadonlySignal<FiledDeclaration | null>;
}

const NOT_FILED = computed<FiledDeclaration | null>(() => null);

/** The files of a pack and a pair as the summary names them. */
function summaryFiles(
  pack: { path: string; fileSha256: string; signature: string } | null,
  das: SavedPair | null,
): SummaryFiles {
  return {
    pack: pack === null ? null : { name: baseName(pack.path), sha256: pack.fileSha256, signature: pack.signature },
    das:
      das === null
        ? []
        : [
            { name: baseName(das.headerPath), sha256: das.headerSha256 },
            { name: baseName(das.detailPath), sha256: das.detailSha256 },
          ],
  };
}

export const FilingModel = createModel((env: FilingEnv) => {
  const { wf } = env;

  const normal = createDasOutput({ wf, form: wf.form, lines: wf.lines });
  const complementary = createComplementary({ wf, filed: env.filed ?? NOT_FILED });
  // A pair of either declaration written over the other's files takes its place: both bear the fund's names.
  const { pair, dasErrors, dasWarnings, dasErrorGroups, dasSaved, dasChanged, renamedHeader } = normal;
  const exportDas = action(async () => {
    await normal.exportDas();
    const saved = normal.dasSaved.peek();
    if (saved !== null) complementary.das.forgetDasAt([saved.headerPath, saved.detailPath]);
  });
  const exportComplementaryDas = action(async () => {
    await complementary.das.exportDas();
    const saved = complementary.das.dasSaved.peek();
    if (saved !== null) normal.forgetDasAt([saved.headerPath, saved.detailPath]);
  });
  const exportComplementaryPack = action(async () => {
    await complementary.pack.exportPack();
    const path = complementary.pack.savedPath.peek();
    if (path !== null) wf.forgetPackAt([path]);
  });

  /** Corrections typed in the program; fed by every kind of correction the review offers. */
  const corrections = computed<readonly Correction[]>(() => [
    ...nasCorrections(wf.scan.value, wf.nasOverrides.value),
    ...typedCorrections(wf.scan.value, wf.corrections.value),
  ]);
  /** The files written that are still the declaration on screen, as the summary names them. */
  const writtenFiles = computed<SummaryFiles>(() =>
    summaryFiles(wf.saveState.value === 'saved' ? wf.savedPack.value : null, dasSaved.value),
  );
  /** The same for the complementary declaration. */
  const complementaryFiles = computed<SummaryFiles>(() => {
    const pack = complementary.pack;
    return summaryFiles(
      pack.saveState.value === 'saved' ? pack.savedPack.value : null,
      complementary.das.dasSaved.value,
    );
  });

  /** Whether the print view is on the page; it is built only for printing. */
  const printing = signal(false);
  /** Whether the complementary declaration is the one printed. */
  const printingComplementary = signal(false);
  const summary = computed<DeclarationSummary | null>(() => {
    if (!printing.value) return null;
    if (!printingComplementary.value)
      return declarationSummary(wf.declaration.value, corrections.value, writtenFiles.value, null, wf.dac.value);
    const offer = complementary.offer.value;
    if (offer.state !== 'offered') return null;
    const inIt = new Set(offer.rows.map((r) => r.employee?.matricule));
    const completes: CompletedDeclaration = {
      at: offer.filed.at,
      kind: offer.filed.kind,
      files: offer.filed.files.map((f) => ({ name: baseName(f.path), sha256: f.sha256 })),
      added: offer.added,
      changed: offer.changed,
    };
    return declarationSummary(
      complementary.declaration.value,
      corrections.value.filter((c) => inIt.has(c.matricule)),
      complementaryFiles.value,
      completes,
    );
  });

  const startPrint = action((which: 'normal' | 'complementary' = 'normal') => {
    if (wf.blocked.value || wf.lines.value.length === 0) return;
    if (which === 'complementary' && complementary.offer.value.state !== 'offered') return;
    printingComplementary.value = which === 'complementary';
    printing.value = true;
  });
  const endPrint = action(() => {
    printing.value = false;
    printingComplementary.value = false;
  });

  return {
    pair,
    dasErrors,
    dasWarnings,
    dasErrorGroups,
    dasSaved,
    dasChanged,
    renamedHeader,
    exportDas,
    complementary,
    exportComplementaryPack,
    exportComplementaryDas,
    corrections,
    writtenFiles,
    printing,
    printingComplementary,
    summary,
    startPrint,
    endPrint,
  };
});

/** An instance of the filing model. */
export type Filing = InstanceType<typeof FilingModel>;
