import { ExportStep } from './ExportStep';
import { FolderStep } from './FolderStep';
import { Footer, Header } from './Header';
import { PrintSummary } from './PrintSummary';
import { ReviewStep } from './ReviewStep';
import { useModels } from './context';

function Banner() {
  const text = useModels().wf.banner.value;
  if (text === null) return null;
  return (
    <div class="banner" role="alert">
      {text}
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
    <>
      <div class="page">
        <Header />
        <main class="main">
          <Banner />
          <CurrentStep />
        </main>
        <Footer />
      </div>
      <PrintSummary />
    </>
  );
}
