import { ExportStep } from './ExportStep';
import { FolderStep } from './FolderStep';
import { Footer, Header } from './Header';
import { ReviewStep } from './ReviewStep';
import { useModels } from './context';
import { useFocusRequest } from './focus';

function Banner() {
  const text = useModels().wf.banner.value;
  if (text === null) return null;
  return (
    <div class="banner" role="alert">
      {text}
    </div>
  );
}

const HEADING_ONLY = ['heading'] as const;

function CurrentStep() {
  const screen = useModels().wf.screen.value;
  // A new step announces itself: its heading takes the focus.
  useFocusRequest(HEADING_ONLY, () => document.querySelector<HTMLElement>('.step-heading')?.focus());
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
