import '../../styles/clients.css';
// The folder step's list of clients, and the way to the campaign view.
import { latestYear, clientYearState } from '../../clients/campaign';
import type { ClientEntry } from '../../clients/types';
import { useModels } from '../context';
import { CampaignView } from './CampaignView';
import { ClientState } from './ClientState';
import { useClientText } from './useClientText';

const RECENT = 6;

export function MissingFolder(props: { entry: ClientEntry; year?: number }) {
  const { clients } = useModels();
  const { ct } = useClientText();
  return (
    <span class="client-missing">
      <span class="danger-text">{ct('folderMissing')}</span>{' '}
      <button type="button" class="btn btn-secondary btn-small" onClick={() => void clients.relocate(props.year)}>
        {ct('pickNewPlace')}
      </button>
    </span>
  );
}

function RecentClient(props: { entry: ClientEntry }) {
  const { clients, wf } = useModels();
  const { ct } = useClientText();
  const { entry } = props;
  const year = latestYear(entry);
  const missing = clients.missing.value === entry.id || !entry.folderFound;
  return (
    <li class="client-row" data-client={entry.employer || entry.folder}>
      <div class="client-row-main">
        <div class="client-row-line">
          <strong>{entry.name || '—'}</strong>
          <span class="mono muted" dir="ltr">
            {entry.employer || '—'}
          </span>
          {year !== null && (
            <span class="chip-small">
              <bdi class="mono">{year}</bdi> · <ClientState state={clientYearState(entry, year)} />
            </span>
          )}
        </div>
        <div class="path muted" dir="ltr">
          {entry.folder}
        </div>
      </div>
      {missing ? (
        <MissingFolder entry={entry} />
      ) : (
        <button
          type="button"
          class="btn btn-secondary btn-small"
          disabled={wf.busy.value}
          onClick={() => void clients.reopen(entry)}
        >
          {ct('reopen')}
        </button>
      )}
    </li>
  );
}

export function ClientsPanel() {
  const { clients } = useModels();
  const { ct } = useClientText();
  if (clients.view.value === 'campaign') return <CampaignView />;
  const list = clients.clients.value.filter((c) => c.readAt !== null).slice(0, RECENT);
  return (
    <section class="client-panel" aria-labelledby="recent-heading">
      <div class="client-panel-head">
        <h3 id="recent-heading">{ct('recentHeading')}</h3>
        <button type="button" class="btn btn-secondary btn-small" onClick={() => clients.showCampaign(true)}>
          {ct('campaignButton')}
        </button>
      </div>
      {list.length === 0 ? (
        <p class="hint">{ct('noClients')}</p>
      ) : (
        <ul class="client-rows">
          {list.map((entry) => (
            <RecentClient key={entry.id} entry={entry} />
          ))}
        </ul>
      )}
    </section>
  );
}
