// Every known client for one declaration year, and the days left.
import { clientYearState, daysLeft } from '../../clients/campaign';
import { useModels } from '../context';
import { MissingFolder } from './ClientsPanel';
import { ClientState } from './ClientState';
import { useClientText } from './useClientText';

export function CampaignView() {
  const { clients, wf } = useModels();
  const { ct, cc } = useClientText();
  const year = clients.campaignYear.value;
  const left = daysLeft(year, new Date());
  const list = clients.clients.value;
  const busy = wf.busy.value;
  return (
    <section class="client-panel campaign" aria-labelledby="campaign-heading">
      <div class="client-panel-head">
        <h3 id="campaign-heading">
          {ct('campaignHeading')} {/* "DAS 2025" stays one left-to-right run inside an Arabic heading. */}
          <bdi dir="ltr">DAS {year}</bdi>
        </h3>
        <span class="chips" role="group" aria-label={ct('colYear')}>
          {[year - 1, year, year + 1].map((y) => (
            <button
              key={y}
              type="button"
              class={y === year ? 'chip chip-on' : 'chip'}
              aria-pressed={y === year}
              onClick={() => clients.setCampaignYear(y)}
            >
              {y}
            </button>
          ))}
        </span>
      </div>
      <p class={left < 0 ? 'danger-text' : left <= 15 ? 'warn-text' : 'muted'} data-days-left={left}>
        <strong>{left >= 0 ? cc('daysLeft', left, { y: year + 1 }) : cc('daysPassed', -left, { y: year + 1 })}</strong>
      </p>
      <div class="client-actions">
        <button type="button" class="btn btn-secondary btn-small" onClick={() => void clients.addFolder(false)}>
          {ct('addFolder')}
        </button>
        <button type="button" class="btn btn-secondary btn-small" onClick={() => void clients.addFolder(true)}>
          {ct('addRoot')}
        </button>
        <button type="button" class="btn btn-secondary btn-small" onClick={() => void clients.importBackup()}>
          {ct('importBackup')}
        </button>
      </div>
      {list.length === 0 ? (
        <p class="hint">{ct('noClients')}</p>
      ) : (
        <div class="campaign-scroll">
          <table class="campaign-table">
            <thead>
              <tr>
                <th scope="col">{ct('colClient')}</th>
                <th scope="col">{ct('colEmployer')}</th>
                <th scope="col">{ct('colState')}</th>
                <th scope="col">
                  <span class="sr-only">{ct('reopen')}</span>
                </th>
              </tr>
            </thead>
            <tbody>
              {list.map((entry) => {
                const missing = clients.missing.value === entry.id || !entry.folderFound;
                return (
                  <tr key={entry.id} data-client={entry.employer || entry.folder}>
                    <td>
                      <strong>{entry.name || '—'}</strong>
                      <div class="path muted" dir="ltr">
                        {entry.folder}
                      </div>
                    </td>
                    <td class="mono" dir="ltr">
                      {entry.employer || '—'}
                    </td>
                    <td>
                      <ClientState state={clientYearState(entry, year)} />
                    </td>
                    <td class="campaign-open">
                      {missing ? (
                        <MissingFolder entry={entry} year={year} />
                      ) : (
                        <button
                          type="button"
                          class="btn btn-secondary btn-small"
                          disabled={busy}
                          onClick={() => void clients.reopen(entry, year)}
                        >
                          {ct('reopen')}
                        </button>
                      )}{' '}
                      <button
                        type="button"
                        class="btn btn-secondary btn-small"
                        onClick={() => void clients.exportBackup(entry)}
                      >
                        {ct('exportBackup')}
                      </button>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
      <button type="button" class="btn btn-secondary" onClick={() => clients.showCampaign(false)}>
        <span class="arrow">←</span> {ct('backToFolder')}
      </button>
    </section>
  );
}
