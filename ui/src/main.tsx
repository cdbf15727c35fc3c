import { computed, effect } from '@preact/signals';
import { render } from 'preact';
import './styles/fonts';
import './styles/page.css';
import { FilingModel } from './app/filing';
import { LatinNamesModel } from './app/latinNames';
import { WorkflowModel } from './app/model';
import { LanguageModel } from './i18n/language';
import { createPlatform, windowInvoke } from './platform/bridge';
import { createClientFile } from './clients/clientFile';
import { createClientModel, recordingPlatform } from './clients/model';
import { takeRestartFlag } from './platform/restart';
import { App } from './ui/App';
import { ModelsContext, type Models } from './ui/context';

function localStorageOrNull(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

const invoke = windowInvoke(window);
const language = new LanguageModel({ storage: localStorageOrNull(), root: document.documentElement });
// Each dialog speaks the page's language as it is when the dialog opens.
const lang = () => language.lang.peek();
// The print dialog, which window.print() opens, carries no options: the
// window is told the language whenever it changes. A window that does not
// know the call has nothing to set.
effect(() => {
  invoke('dialog:language', { language: language.lang.value }).catch(() => undefined);
});
const written = { to: (_path: string, _bytes: Uint8Array): void => undefined };
const platform = recordingPlatform(createPlatform(invoke, lang), (path, bytes) => written.to(path, bytes));
const wf = new WorkflowModel({ platform, currentYear: new Date().getFullYear() });
const names = new LatinNamesModel({ wf, invoke, lang });
const clients = createClientModel({ file: createClientFile(invoke, lang), wf, names });
written.to = (path, bytes) => void clients.fileWritten(path, bytes);
const filing = new FilingModel({ wf, filed: computed(() => clients.lastSavedDeclaration(wf.annee.value)) });
// Heard before the print view ends: a complementary summary is counted with its own lines.
window.addEventListener('afterprint', () => {
  const printedSummary = filing.printingComplementary.peek() ? filing.summary.peek() : null;
  clients.printed(printedSummary ? { lines: printedSummary.count, mass: printedSummary.yearTotalCent } : undefined);
});
const models: Models = {
  language,
  wf,
  filing,
  clients,
  names,
};

render(
  <ModelsContext.Provider value={models}>
    <App restarted={takeRestartFlag(window)} />
  </ModelsContext.Provider>,
  document.getElementById('root')!,
);
