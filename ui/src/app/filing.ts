// Filing with the fund directly: the DAS file pair written beside each other
// from one save dialog, and the printed summary the employer signs. Saves
// through the workflow's save action, so one action runs at a time.
import { action, computed, createModel, signal } from '@preact/signals';
import {
  dasFilePair,
  declarationSummary,
  sha256Hex,
  nasCorrections,
  typedCorrections,
  type Correction,
  type DeclarationSummary,
  type SummaryFiles,
} from '../domain';
import { baseName } from '../platform/paths';
import { DIALOG_TEXTS } from '../i18n/texts';
import type { SaveFilter } from '../platform/bridge';
import { clientKey } from './fileNames';
import type { Workflow } from './model';
import { createSavedFile } from './savedFile';

/** What filing needs from outside. */
export interface FilingEnv {
  readonly wf: Workflow;
}

/** Where a pair was written. */
interface SavedPair {
  headerPath: string;
  detailPath: string;
  /** The SHA-256 of each file's bytes as written. */
  headerSha256: string;
  detailSha256: string;
}

const ASCII = new TextEncoder();

/** The save dialog's filter for the pair. */
const DAS_FILTER: SaveFilter = { name: DIALOG_TEXTS.dasFilter, extensions: ['TXT', 'txt'] };

export const FilingModel = createModel((env: FilingEnv) => {
  const { wf } = env;

  const pair = computed(() => dasFilePair(wf.form.value, wf.annee.value, wf.lines.value));
  const dasErrors = computed(() => pair.value.issues.filter((i) => i.severity === 'error'));
  const dasWarnings = computed(() => pair.value.issues.filter((i) => i.severity === 'warning'));

  // The pair's two texts as one, for the rule that tells whether the files still match.
  const pairText = (files: { header: { text: string }; detail: { text: string } } | null) =>
    files === null ? null : `${files.header.text}\u0000${files.detail.text}`;
  const lastSaved = createSavedFile<{ headerSha256: string; detailSha256: string }>({
    folder: wf.folderInHand,
    textNow: () => pairText(pair.value.files),
  });
  /** The header name the user typed in the dialog instead of the official one; nothing was written. */
  const renamedHeader = signal<{ expected: string; chosen: string } | null>(null);
  /** The saved pair while it is exactly what the declaration on screen gives, else null. */
  const dasSaved = computed<SavedPair | null>(() => {
    const saved = lastSaved.current.value;
    return saved === null ? null : { headerPath: saved.paths[0]!, detailPath: saved.paths[1]!, ...saved.extra };
  });
  /** A pair was saved for this folder, but the declaration has changed since. */
  const dasChanged = computed(() => lastSaved.state.value === 'changed');

  const exportDas = action(async () => {
    const files = pair.value.files;
    if (wf.busy.value || wf.blocked.value || files === null) return;
    const { header, detail } = files;
    const headerBytes = ASCII.encode(header.text);
    const detailBytes = ASCII.encode(detail.text);
    let sums = { headerSha256: '', detailSha256: '' };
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
      async files() {
        sums = { headerSha256: await sha256Hex(headerBytes), detailSha256: await sha256Hex(detailBytes) };
        return [
          { name: header.name, bytes: headerBytes },
          { name: detail.name, bytes: detailBytes },
        ];
      },
      saved(paths) {
        lastSaved.saved(paths, pairText(files)!, sums);
      },
      lost(paths) {
        lastSaved.lost(paths);
      },
    });
  });

  /** Corrections typed in the program; fed by every kind of correction the review offers. */
  const corrections = computed<readonly Correction[]>(() => [
    ...nasCorrections(wf.scan.value, wf.nasOverrides.value),
    ...typedCorrections(wf.scan.value, wf.corrections.value),
  ]);
  /** The files written that are still the declaration on screen, as the summary names them. */
  const writtenFiles = computed<SummaryFiles>(() => {
    const pack = wf.saveState.value === 'saved' ? wf.savedPack.value : null;
    const das = dasSaved.value;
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
  });

  /** Whether the print view is on the page; it is built only for printing. */
  const printing = signal(false);
  const summary = computed<DeclarationSummary | null>(() => {
    if (!printing.value) return null;
    return declarationSummary(wf.declaration.value, corrections.value, writtenFiles.value);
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
    writtenFiles,
    printing,
    summary,
    startPrint,
    endPrint,
  };
});

/** An instance of the filing model. */
export type Filing = InstanceType<typeof FilingModel>;
