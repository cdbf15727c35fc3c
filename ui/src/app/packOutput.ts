// The signed pack: writing it, and whether the file written is still the
// declaration on screen.
import { action, computed, type ReadonlySignal } from '@preact/signals';
import {
  buildPack,
  declaredEmployer,
  compactPackText,
  sha256Hex,
  packFile,
  PACK_EXTENSION,
  type DeclarationLine,
  type EmployerForm,
} from '../domain';
import { DIALOG_TEXTS } from '../i18n/texts';
import type { SaveFilter } from '../platform/bridge';
import type { SaveJob } from './saving';
import type { SavedDeclaration } from './savedDeclarations';
import { clientKey, packFileName } from './fileNames';
import { createSavedFile } from './savedFile';

/** The save dialog's filter for the pack. */
const PACK_FILTER: SaveFilter = { name: DIALOG_TEXTS.packFilter, extensions: [PACK_EXTENSION] };

/** What the pack was written from, besides its text. */
interface PackSource {
  readonly signature: string;
  /** The SHA-256 of the file's bytes as written. */
  readonly fileSha256: string;
  readonly form: EmployerForm;
  readonly annee: number;
  readonly lines: readonly DeclarationLine[];
}

export interface PackInputs {
  readonly folder: ReadonlySignal<string | null>;
  /** The payroll folder as read: where the save dialog opens for a client not saved yet. */
  readonly payrollFolder: ReadonlySignal<string | null>;
  readonly form: ReadonlySignal<EmployerForm>;
  readonly annee: ReadonlySignal<number>;
  readonly lines: ReadonlySignal<readonly DeclarationLine[]>;
  readonly busy: ReadonlySignal<boolean>;
  readonly blocked: ReadonlySignal<boolean>;
  readonly saveFiles: (job: SaveJob) => Promise<void>;
  /** The name the save dialog proposes; the declaration's own by default. */
  readonly fileName?: (form: EmployerForm, annee: number) => string;
  /** Told of each pack written. */
  readonly declarationSaved?: (saved: SavedDeclaration) => void;
}

export function createPackOutput(inputs: PackInputs) {
  const { form, annee, lines } = inputs;
  const file = createSavedFile<PackSource>({
    folder: inputs.folder,
    textNow: () => compactPackText(buildPack(form.value, annee.value, lines.value).pack),
    // Nothing changed since the save: no need to build the pack again to know it.
    quickSame: (last) =>
      last.extra.form === form.value && last.extra.annee === annee.value && last.extra.lines === lines.value,
  });
  const savedPath = computed(() => file.record.value?.paths[0] ?? null);
  const saveState = file.state;
  /** The signature of the pack last saved, and the compact text it signs. */
  const savedPack = computed(() => {
    const last = file.record.value;
    return last === null
      ? null
      : {
          signature: last.extra.signature,
          compact: last.text,
          path: last.paths[0]!,
          fileSha256: last.extra.fileSha256,
        };
  });

  const exportPack = action(async () => {
    if (inputs.busy.value || inputs.blocked.value) return;
    const source = { form: form.value, annee: annee.value, lines: lines.value };
    let signed = { text: '', signature: '', fileSha256: '' };
    await inputs.saveFiles({
      filter: PACK_FILTER,
      client: clientKey(source.form, inputs.payrollFolder.value),
      startFolder: inputs.payrollFolder.value,
      async files() {
        const { pack } = buildPack(source.form, source.annee, source.lines);
        const { bytes, signature } = await packFile(pack);
        signed = { text: compactPackText(pack), signature, fileSha256: await sha256Hex(bytes) };
        return [{ name: (inputs.fileName ?? packFileName)(source.form, source.annee), bytes }];
      },
      saved(paths) {
        file.saved(paths, signed.text, { signature: signed.signature, fileSha256: signed.fileSha256, ...source });
        inputs.declarationSaved?.({
          kind: 'pack',
          form: declaredEmployer(source.form),
          annee: source.annee,
          lines: source.lines,
          files: [{ path: paths[0]!, sha256: signed.fileSha256 }],
        });
      },
      lost(paths) {
        file.lost(paths);
      },
    });
  });

  return { savedPath, saveState, savedPack, exportPack, forget: file.forget, forgetPackAt: file.lost };
}
