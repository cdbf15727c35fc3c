// Filing with the fund directly: the DAS file pair written beside each other
// from one save dialog, and the printed summary the employer signs. Saves
// through the workflow's save action, so one action runs at a time.
import { action, computed, createModel, signal } from '@preact/signals';
import {
  dasFilePair,
  declarationSummary,
  excludedEmployees,
  nasCorrections,
  typedCorrections,
  type Correction,
  type DeclarationSummary,
  type ScanResult,
} from '../domain';
import { FIXED } from '../i18n/texts';
import type { SaveFilter } from '../platform/bridge';
import { clientKey } from './fileNames';
import type { Workflow } from './model';

/** What filing needs from outside. */
export interface FilingEnv {
  readonly wf: Workflow;
}

/** A pair written to disk, with what was written, to tell whether it still matches. */
interface SavedPair {
  headerPath: string;
  detailPath: string;
  headerText: string;
  detailText: string;
  scan: ScanResult | null;
}

const ASCII = new TextEncoder();

/** The save dialog's filter for the pair. */
const DAS_FILTER: SaveFilter = { name: FIXED.dasFilterName, extensions: ['TXT', 'txt'] };

export const FilingModel = createModel((env: FilingEnv) => {
  const { wf } = env;

  const pair = computed(() => dasFilePair(wf.form.value, wf.annee.value, wf.lines.value));
  const dasErrors = computed(() => pair.value.issues.filter((i) => i.severity === 'error'));
  const dasWarnings = computed(() => pair.value.issues.filter((i) => i.severity === 'warning'));

  const lastSaved = signal<SavedPair | null>(null);
  /** The header name the user typed in the dialog instead of the official one; nothing was written. */
  const renamedHeader = signal<{ expected: string; chosen: string } | null>(null);
  /** The saved pair while it is exactly what the declaration on screen gives, else null. */
  const dasSaved = computed(() => {
    const saved = lastSaved.value;
    const files = pair.value.files;
    if (saved === null || files === null || saved.scan !== wf.scan.value) return null;
    return saved.headerText === files.header.text && saved.detailText === files.detail.text ? saved : null;
  });
  /** A pair was saved for this folder, but the declaration has changed since. */
  const dasChanged = computed(() => lastSaved.value !== null && lastSaved.value.scan === wf.scan.value && dasSaved.value === null);

  const exportDas = action(async () => {
    const files = pair.value.files;
    if (wf.busy.value || wf.blocked.value || files === null) return;
    const scan = wf.scan.value;
    const { header, detail } = files;
    renamedHeader.value = null;
    await wf.saveFiles({
      filter: DAS_FILTER,
      client: clientKey(wf.form.value, wf.choicesFolder.value),
      startFolder: wf.choicesFolder.value,
      // The portal reads the pair by its names: a header renamed in the
      // dialog (to keep an earlier pair, say) would be filed beside a detail
      // of the official name, replacing that earlier pair's detail.
      fixedNames: true,
      renamed(expected, chosen) {
        renamedHeader.value = { expected, chosen };
      },
      files: () => [
        { name: header.name, bytes: ASCII.encode(header.text) },
        { name: detail.name, bytes: ASCII.encode(detail.text) },
      ],
      saved([headerPath, detailPath]) {
        lastSaved.value = { headerPath: headerPath!, detailPath: detailPath!, headerText: header.text, detailText: detail.text, scan };
      },
      lost(paths) {
        const last = lastSaved.value;
        if (last !== null && (paths.includes(last.headerPath) || paths.includes(last.detailPath))) lastSaved.value = null;
      },
    });
  });

  /** Corrections typed in the program; fed by every kind of correction the review offers. */
  const corrections = computed<readonly Correction[]>(() => [
    ...nasCorrections(wf.scan.value, wf.nasOverrides.value),
    ...typedCorrections(wf.scan.value, wf.corrections.value),
  ]);
  const excluded = computed(() =>
    excludedEmployees(wf.scan.value, wf.annee.value, wf.includeNoCnas.value, wf.excluded.value, wf.nasOverrides.value),
  );

  /** Whether the print view is on the page; it is built only for printing. */
  const printing = signal(false);
  const summary = computed<DeclarationSummary | null>(() => {
    if (!printing.value) return null;
    const form = wf.form.value;
    const annee = wf.annee.value;
    const lines = wf.lines.value;
    // The signature is printed only while the saved pack is the declaration printed.
    const signature = wf.saveState.value === 'saved' ? (wf.savedPack.value?.signature ?? null) : null;
    return declarationSummary(form, annee, lines, corrections.value, excluded.value, signature);
  });

  const startPrint = action(() => {
    if (wf.blocked.value || wf.lines.value.length === 0) return;
    printing.value = true;
  });
  const endPrint = action(() => {
    printing.value = false;
  });

  return {
    pair,
    dasErrors,
    dasWarnings,
    dasSaved,
    dasChanged,
    renamedHeader,
    exportDas,
    corrections,
    excluded,
    printing,
    summary,
    startPrint,
    endPrint,
  };
});

/** An instance of the filing model. */
export type Filing = InstanceType<typeof FilingModel>;
