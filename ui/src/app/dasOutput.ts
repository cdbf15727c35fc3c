// The fund's DAS file pair of one declaration, written beside each other from
// one save dialog, and whether the pair on disk is still that declaration.
import { action, computed, signal, type ReadonlySignal } from '@preact/signals';
import {
  dasFilePair,
  declaredEmployer,
  groupIssues,
  sha256Hex,
  type DeclarationLine,
  type EmployerForm,
} from '../domain';
import { DIALOG_TEXTS } from '../i18n/texts';
import type { SaveFilter } from '../platform/bridge';
import { clientKey } from './fileNames';
import type { Workflow } from './model';
import { createSavedFile } from './savedFile';

/** Where a pair was written. */
export interface SavedPair {
  headerPath: string;
  detailPath: string;
  /** The SHA-256 of each file's bytes as written. */
  headerSha256: string;
  detailSha256: string;
}

const ASCII = new TextEncoder();

/** The save dialog's filter for the pair. */
const DAS_FILTER: SaveFilter = { name: DIALOG_TEXTS.dasFilter, extensions: ['TXT', 'txt'] };

/** What the pair is made of: the workflow's own declaration, or another one drawn from it. */
export interface DasInputs {
  readonly wf: Workflow;
  readonly form: ReadonlySignal<EmployerForm>;
  readonly lines: ReadonlySignal<readonly DeclarationLine[]>;
}

export function createDasOutput(inputs: DasInputs) {
  const { wf, form, lines } = inputs;

  const pair = computed(() => dasFilePair(form.value, wf.annee.value, lines.value));
  const dasErrors = computed(() => pair.value.issues.filter((i) => i.severity === 'error'));
  const dasWarnings = computed(() => pair.value.issues.filter((i) => i.severity === 'warning'));
  /** The files' own findings by kind, with a count each, as the review shows its warnings. */
  const dasErrorGroups = computed(() => groupIssues(dasErrors.value));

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
    const source = { form: form.value, annee: wf.annee.value, lines: lines.value };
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
        wf.declarationSaved({
          kind: 'das',
          form: declaredEmployer(source.form),
          annee: source.annee,
          lines: source.lines,
          files: [
            { path: paths[0]!, sha256: sums.headerSha256 },
            { path: paths[1]!, sha256: sums.detailSha256 },
          ],
        });
      },
      lost(paths) {
        lastSaved.lost(paths);
      },
    });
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
    /** Forgets the pair recorded at any of these paths: another declaration was written there. */
    forgetDasAt: lastSaved.lost,
  };
}

export type DasOutput = ReturnType<typeof createDasOutput>;
