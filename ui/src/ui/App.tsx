import { ClientNotices } from './clients/ClientNotices';
import { ExportStep } from './ExportStep';
import { FolderStep } from './FolderStep';
import { Footer, Header } from './Header';
import { PrintSummary } from './PrintSummary';
import { CutTablesDialog } from './CutTablesDialog';
import { ReviewStep } from './ReviewStep';
import { scanTextIn } from '../i18n/scanTexts';
import { useLang, useModels } from './context';
import { useFocusRequest } from './focus';
import { fillIsolated } from './Isolate';

function Banner() {
  const { wf } = useModels();
  const text = wf.banner.value;
  const unreachable = wf.unreachable.value;
  const { lang, t } = useLang();
  if (unreachable !== null) {
    return (
      <div class="banner" role="alert" data-unreachable="">
        {fillIsolated(t('folderUnreachable'), {
          path: wf.folderPath.value ?? '',
          reason: scanTextIn(lang, unreachable),
        })}
      </div>
    );
  }
  if (text === null) return null;
  return (
    <div class="banner" role="alert">
      {scanTextIn(lang, text)}
    </div>
  );
}

const HEADING_ONLY = ['heading'] as const;

/**
 * Puts the focus on the step's heading. After a native dialog the window gets
 * its focus back only later, and the web view then leaves it on the body: the
 * heading takes it again then, unless the user already went elsewhere.
 */
function focusHeading() {
  const heading = document.querySelector<HTMLElement>('.step-heading');
  heading?.focus();
  if (document.hasFocus()) return;
  window.addEventListener(
    'focus',
    () => {
      if (document.activeElement === document.body || document.activeElement === null) heading?.focus();
    },
    { once: true },
  );
}

// Shown on the folder step after the window had to load the page again.
function RestartNotice() {
  const { t } = useLang();
  if (useModels().wf.screen.value !== 0) return null;
  return (
    <div class="banner" role="alert" data-restarted="">
      {t('pageRestarted')}
    </div>
  );
}

function CurrentStep() {
  const screen = useModels().wf.screen.value;
  // A new step announces itself: its heading takes the focus.
  useFocusRequest(HEADING_ONLY, focusHeading);
  if (screen === 1) return <ReviewStep />;
  if (screen === 2) return <ExportStep />;
  return <FolderStep />;
}

export function App(props: { restarted?: boolean }) {
  return (
    <>
      <div class="page">
        <Header />
        <main class="main">
          {props.restarted && <RestartNotice />}
          <Banner />
          <ClientNotices />
          <CurrentStep />
        </main>
        <Footer />
      </div>
      <CutTablesDialog />
      <PrintSummary />
    </>
  );
}
