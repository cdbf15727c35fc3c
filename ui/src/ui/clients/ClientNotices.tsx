import '../../styles/clients.css';
// What the client file has to say on the review step: the work brought back,
// the corrections to confirm, last year's names offered, and its own troubles.
import { useState } from 'preact/hooks';
import { dayText, FIELD_TEXT, hourText } from '../../clients/texts';
import { counted } from '../../domain';
import { useModels } from '../context';
import { useClientText } from './useClientText';

function Troubles() {
  const { clients } = useModels();
  const { ct } = useClientText();
  const failure = clients.failure.value;
  const moved = clients.storeNotice.value;
  return (
    <>
      {moved !== null && (
        <div class="banner client-notice" role="alert" data-client-notice="moved">
          {ct(moved.kind === 'newer' ? 'movedNewer' : 'movedDamaged', { p: moved.movedTo })}{' '}
          <button type="button" class="btn btn-secondary btn-small" onClick={clients.dismissStoreNotice}>
            {ct('close')}
          </button>
        </div>
      )}
      {failure !== null && (
        <div class="banner client-notice" role="alert" data-client-notice="failure">
          {ct('writeFailed', { e: failure })}{' '}
          <button type="button" class="btn btn-secondary btn-small" onClick={clients.dismissFailure}>
            {ct('close')}
          </button>
        </div>
      )}
    </>
  );
}

function Restored() {
  const { clients, wf } = useModels();
  const { ct, cc, lang } = useClientText();
  const [open, setOpen] = useState(false);
  const notice = clients.restored.value;
  if (notice === null || wf.screen.value === 0) return null;
  const names = new Map((wf.scan.value?.employees ?? []).map((e) => [e.matricule, `${e.nom} ${e.prenom}`.trim()]));
  return (
    <div class="client-box" role="status" data-client-notice="restored">
      <div class="client-box-row">
        {notice.applied > 0 && (
          <strong>
            {ct('restored', {
              corrections: counted(notice.applied, 'correction', lang),
              done: notice.applied > 1 ? 'rétablies' : 'rétablie',
              d: dayText(notice.latestAt),
              h: hourText(notice.latestAt),
            })}
          </strong>
        )}
        {notice.done > 0 && <span class="muted">{cc('doneCorrections', notice.done)}</span>}
        <span class="client-box-actions">
          {notice.applied > 0 && (
            <button
              type="button"
              class="btn btn-secondary btn-small"
              aria-expanded={open}
              onClick={() => setOpen(!open)}
            >
              {ct(open ? 'hideCorrections' : 'seeCorrections')}
            </button>
          )}
          {notice.applied > 0 && (
            <button type="button" class="btn btn-secondary btn-small" onClick={clients.discardRestored}>
              {ct('discardCorrections')}
            </button>
          )}
          <button type="button" class="btn btn-secondary btn-small" onClick={clients.dismissRestored}>
            {ct('close')}
          </button>
        </span>
      </div>
      {open && (
        <ul class="client-list-small">
          {notice.corrections.map((c) => (
            <li key={`${c.matricule}/${c.field}`}>
              <span dir="ltr" class="mono">
                {c.matricule}
              </span>{' '}
              {names.get(c.matricule) ?? ''} · {ct(FIELD_TEXT[c.field as keyof typeof FIELD_TEXT] ?? 'fieldNom')} :{' '}
              <span dir="ltr" class="mono">
                {c.value}
              </span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

function Conflicts() {
  const { clients, wf } = useModels();
  const { ct, cc } = useClientText();
  const list = clients.conflicts.value;
  if (list.length === 0 || wf.screen.value === 0) return null;
  const names = new Map((wf.scan.value?.employees ?? []).map((e) => [e.matricule, `${e.nom} ${e.prenom}`.trim()]));
  return (
    <div
      class="client-box client-box-warn"
      role="group"
      data-client-notice="conflicts"
      aria-label={cc('conflictsTitle', list.length)}
    >
      <strong>{cc('conflictsTitle', list.length)}</strong>
      <ul class="client-list-small">
        {list.map((c) => (
          <li key={`${c.matricule}/${c.field}`} data-conflict={`${c.matricule}/${c.field}`}>
            <span dir="ltr" class="mono">
              {c.matricule}
            </span>{' '}
            {names.get(c.matricule) ?? ''} · {ct(FIELD_TEXT[c.field])} —{' '}
            <bdi>{ct('conflictLine', { v: c.value || '—', a: c.scannedThen || '—', b: c.scannedNow || '—' })}</bdi>{' '}
            <button type="button" class="btn btn-secondary btn-small" onClick={() => clients.settleConflict(c, true)}>
              {ct('keepMine')}
            </button>{' '}
            <button type="button" class="btn btn-secondary btn-small" onClick={() => clients.settleConflict(c, false)}>
              {ct('takePayroll')}
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}

function Carried() {
  const { clients, wf } = useModels();
  const { ct, cc } = useClientText();
  const notice = clients.carried.value;
  if (notice === null || wf.screen.value === 0) return null;
  return (
    <div class="client-box" role="status" data-client-notice="carried">
      <div class="client-box-row">
        {notice.offers.length > 0 && <strong>{ct('carried', { n: notice.offers.length, y: notice.fromYear })}</strong>}
        {notice.otherPerson > 0 && <span class="muted">{cc('carriedRefused', notice.otherPerson)}</span>}
        <span class="client-box-actions">
          {notice.offers.length > 0 && (
            <button type="button" class="btn btn-primary btn-small" onClick={clients.applyOffers}>
              {ct('applyOffers')}
            </button>
          )}
          <button type="button" class="btn btn-secondary btn-small" onClick={clients.ignoreOffers}>
            {ct('ignoreOffers')}
          </button>
        </span>
      </div>
    </div>
  );
}

export function ClientNotices() {
  return (
    <>
      <Troubles />
      <Restored />
      <Conflicts />
      <Carried />
    </>
  );
}
