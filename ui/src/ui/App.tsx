import { ExportStep } from './ExportStep';
import { FolderStep } from './FolderStep';
import { Footer, Header } from './Header';
import { ReviewStep } from './ReviewStep';
import { useLang, useModels } from './context';

function Banner() {
  const text = useModels().wf.banner.value;
  if (text === null) return null;
  return (
    <div class="banner" role="alert">
      {text}
    </div>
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
  if (screen === 1) return <ReviewStep />;
  if (screen === 2) return <ExportStep />;
  return <FolderStep />;
}

export function App(props: { restarted?: boolean }) {
  return (
    <div class="page">
      <Header />
      <main class="main">
        {props.restarted && <RestartNotice />}
        <Banner />
        <CurrentStep />
      </main>
      <Footer />
    </div>
  );
}
