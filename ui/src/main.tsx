import { render } from 'preact';
import './styles/fonts';
import './styles/page.css';
import { FilingModel } from './app/filing';
import { WorkflowModel } from './app/model';
import { LanguageModel } from './i18n/language';
import { createPlatform, windowInvoke } from './platform/bridge';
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

const platform = createPlatform(windowInvoke(window));
const wf = new WorkflowModel({ platform, currentYear: new Date().getFullYear() });
const models: Models = {
  language: new LanguageModel({ storage: localStorageOrNull(), root: document.documentElement }),
  wf,
  filing: new FilingModel({ wf }),
};

render(
  <ModelsContext.Provider value={models}>
    <App restarted={takeRestartFlag(window)} />
  </ModelsContext.Provider>,
  document.getElementById('root')!,
);
