import { render } from 'preact';

function App() {
  return <main>Quartalo</main>;
}

render(<App />, document.getElementById('root')!);
