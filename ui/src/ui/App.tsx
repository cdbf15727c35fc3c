import { ExportStep } from './ExportStep';
import { FolderStep } from './FolderStep';
import { Footer, Header } from './Header';
import { ReviewStep } from './ReviewStep';
import { scanTextIn } from '../i18n/scanTexts';
import { useLang, useModels } from './context';

function Banner() {
  const text = useModels().wf.banner.value;
  const { lang } = useLang();
  if (text === null) return null;
  return (
    <div class="banner" role="alert">
      {scanTextIn(lang, text)}
    </div>
  );
}

function CurrentStep() {
  const screen = useModels().wf.screen.value;
  if (screen === 1) return <ReviewStep />;
  if (screen === 2) return <ExportStep />;
  return <FolderStep />;
}

export function App() {
  return (
    <div class="page">
      <Header />
      <main class="main">
        <Banner />
        <CurrentStep />
      </main>
      <Footer />
    </div>
  );
}
