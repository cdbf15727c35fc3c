import type { ClientYearState } from '../../clients/campaign';
import { dayText } from '../../clients/texts';
import { counted } from '../../domain';
import { useClientText } from './useClientText';

/** A client's state for a year, as words. */
export function ClientState(props: { state: ClientYearState }) {
  const { ct, lang } = useClientText();
  const { state } = props;
  const parts: { text: string; tone: string }[] = [];
  if (state.kind === 'unread') parts.push({ text: ct('stateUnread'), tone: 'muted' });
  if (state.kind === 'errors') parts.push({ text: counted(state.count, 'error', lang), tone: 'danger' });
  if (state.kind === 'warnings') parts.push({ text: counted(state.count, 'warning', lang), tone: 'warn' });
  if (state.kind === 'ready') parts.push({ text: ct('stateReady'), tone: 'ok' });
  if (state.pack) parts.push({ text: ct('statePack', { d: dayText(state.pack.at) }), tone: 'ok' });
  if (state.das) parts.push({ text: ct('stateDas', { d: dayText(state.das.at) }), tone: 'ok' });
  if (state.print) parts.push({ text: ct('statePrint', { d: dayText(state.print.at) }), tone: 'ok' });
  return (
    <span class="client-state" data-state={state.kind}>
      {parts.map((p, i) => (
        <span key={i} class={`state-${p.tone}`}>
          {i > 0 && ' · '}
          {p.text}
        </span>
      ))}
    </span>
  );
}
