import { memo } from 'preact/compat';
import { useRef } from 'preact/hooks';
import { counted, fill, type Lang } from '../../domain';
import { fieldView, rowDone, type FieldView, type LatinField, type LatinNameRow } from '../../domain/latin/namesList';
import type { TextKey } from '../../i18n/texts';
import { useLang, useModels } from '../context';
import { useFocusRequest } from '../focus';
import { useRovingFocus } from '../list/useRovingFocus';
import { useWindowedList } from '../list/useWindowedList';

// 1,338 names on a large employer: only the lines in view are drawn, each
// ROW_HEIGHT px high (held by the style sheet).
const ROW_HEIGHT = 52;
const LIST_HEIGHT = 416;
const OVERSCAN = 6;

const SOURCE_TEXT: Readonly<Record<FieldView['from'], TextKey | null>> = {
  typed: 'latinFromTyped',
  kept: 'latinDone',
  person: 'latinFromPerson',
  learned: 'latinFromLearned',
  table: 'latinFromTable',
  rule: 'latinFromRule',
  none: null,
};

interface RowProps {
  row: LatinNameRow;
  at: number;
  views: Partial<Record<LatinField, FieldView>>;
  done: boolean;
  invalid: readonly LatinField[] | undefined;
  tabbable: boolean;
  lang: Lang;
  onType: (matricule: string, field: LatinField, text: string) => void;
  onKey: (e: KeyboardEvent, at: number, field: LatinField) => void;
  onAccept: (at: number) => void;
  onUndo: (at: number) => void;
}

function NameCell({ props, field }: { props: RowProps; field: LatinField }) {
  const { t } = useLang();
  const { row, views, invalid, tabbable, at } = props;
  const view = views[field];
  if (view === undefined) {
    // Written in Latin letters already: nothing to give.
    return (
      <span class="latin-cell latin-as-read" dir="ltr">
        {row[field]}
      </span>
    );
  }
  const bad = invalid?.includes(field) ?? false;
  const source = SOURCE_TEXT[view.from];
  return (
    <span class="latin-cell">
      <input
        type="text"
        dir="ltr"
        data-cell={field}
        class="latin-input mono"
        tabIndex={tabbable ? 0 : -1}
        value={view.value}
        aria-label={`${t(field === 'nom' ? 'latinColNom' : 'latinColPrenom')} — ${row.matricule}`}
        aria-invalid={bad || undefined}
        aria-describedby={bad ? 'latin-invalid' : undefined}
        aria-keyshortcuts="Enter Escape"
        data-guess={view.guess || undefined}
        onInput={(e) => props.onType(row.matricule, field, e.currentTarget.value)}
        onKeyDown={(e) => props.onKey(e, at, field)}
        autocomplete="off"
        spellcheck={false}
      />
      {source !== null && (
        <span class="latin-source" data-from={view.from}>
          {t(source)}
        </span>
      )}
    </span>
  );
}

function RowView(props: RowProps) {
  const { t } = useLang();
  const { row, at, done, tabbable } = props;
  return (
    <li class="latin-row" data-at={at} data-done={done || undefined} data-matricule={row.matricule}>
      <span class="latin-who">
        <span class="issue-tag" dir="ltr">
          {row.matricule}
        </span>{' '}
        <bdi class="latin-read">
          {row.nom} {row.prenom}
        </bdi>
      </span>
      <NameCell props={props} field="nom" />
      <NameCell props={props} field="prenom" />
      <span class="latin-actions">
        {done && (
          <span class="latin-done" aria-hidden="true">
            ✓
          </span>
        )}
        <button
          type="button"
          class="btn btn-secondary btn-small"
          data-cell="accept"
          tabIndex={tabbable ? 0 : -1}
          onClick={() => props.onAccept(at)}
        >
          {t('latinAccept')}
        </button>
        {done && (
          <button
            type="button"
            class="cell-button latin-undo"
            data-cell="undo"
            tabIndex={tabbable ? 0 : -1}
            title={t('latinUndo')}
            aria-label={`${t('latinUndo')} — ${row.matricule}`}
            onClick={() => props.onUndo(at)}
          >
            ↩
          </button>
        )}
      </span>
    </li>
  );
}

const sameView = (a: FieldView | undefined, b: FieldView | undefined) =>
  a === b || (a !== undefined && b !== undefined && a.value === b.value && a.from === b.from && a.guess === b.guess);

const Row = memo(
  RowView,
  (a, b) =>
    a.row === b.row &&
    a.at === b.at &&
    sameView(a.views.nom, b.views.nom) &&
    sameView(a.views.prenom, b.views.prenom) &&
    a.done === b.done &&
    a.invalid === b.invalid &&
    a.tabbable === b.tabbable &&
    a.lang === b.lang,
);

/** The lines of the list, drawn as far as they are in view, one Tab stop for all. */
function Rows() {
  const { wf, names } = useModels();
  const { lang } = useLang();
  const rows = names.rows.value;
  const corrections = wf.corrections.value;
  const drafts = names.drafts.value;
  const proposals = names.proposals.value;
  const invalid = names.invalid.value;
  const count = rows.length;
  const list = useWindowedList<HTMLUListElement>(
    { count, itemHeight: ROW_HEIGHT, tallAt: -1, tallExtra: 0 },
    { overscan: OVERSCAN, minHeight: Math.min(LIST_HEIGHT, count * ROW_HEIGHT) },
  );
  const roving = useRovingFocus({ count, box: list.box, show: list.show });
  const next = (from: number): number => {
    for (let i = from + 1; i < count; i++) if (!rowDone(rows[i]!, wf.corrections.peek())) return i;
    return Math.min(from + 1, count - 1);
  };
  const onKey = (e: KeyboardEvent, at: number, field: LatinField) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      // Accepted: on to the next line still to do, in the same field.
      if (names.accept(at)) roving.focusAt(next(at), `[data-cell="${field}"]`);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      const row = rows[at]!;
      if (names.drafts.peek().has(row.matricule) || names.invalid.peek().has(row.matricule))
        names.dropDraft(row.matricule);
      else if (rowDone(row, wf.corrections.peek())) names.undo(at);
    }
  };
  // Home and End move the caret in a field, Ctrl+Home and Ctrl+End to the first and last line.
  const onListKey = (e: KeyboardEvent) => {
    const caret = (e.target as HTMLElement).tagName === 'INPUT' && !e.ctrlKey;
    if ((e.key === 'Home' || e.key === 'End') && caret) return;
    roving.onKeyDown(e);
  };
  const onAccept = (at: number) => {
    if (names.accept(at)) roving.focusAt(next(at), '[data-cell="accept"]');
  };
  const onUndo = (at: number) => {
    names.undo(at);
    roving.focusAt(at, '[data-cell="accept"]');
  };
  useFocusRequest(['latinNames'], () => {
    const first = rows.findIndex((r) => !rowDone(r, wf.corrections.peek()));
    roving.focusAt(Math.max(0, first), 'input, button', 'center');
  });
  return (
    <ul class="latin-rows" ref={list.box} onScroll={list.onScroll} onKeyDown={onListKey} onFocusIn={roving.onFocusIn}>
      {list.before > 0 && <li class="spacer" aria-hidden="true" style={{ height: `${list.before}px` }} />}
      {rows.slice(list.first, list.last).map((row, i) => {
        const at = list.first + i;
        const views: Partial<Record<LatinField, FieldView>> = {};
        for (const f of row.fields) views[f] = fieldView(row, f, corrections, drafts, proposals[at]!);
        return (
          <Row
            key={row.matricule}
            row={row}
            at={at}
            views={views}
            done={rowDone(row, corrections)}
            invalid={invalid.get(row.matricule)}
            tabbable={at === roving.active}
            lang={lang}
            onType={names.type}
            onKey={onKey}
            onAccept={onAccept}
            onUndo={onUndo}
          />
        );
      })}
      {list.after > 0 && <li class="spacer" aria-hidden="true" style={{ height: `${list.after}px` }} />}
    </ul>
  );
}

function ImportReport() {
  const { names } = useModels();
  const { t, lang } = useLang();
  const report = names.importReport.value;
  if (report === null) return null;
  return (
    <div class="latin-import" role="status">
      <p>{fill(t('latinImportReport'), { taken: report.taken, refused: report.refused.length })}</p>
      {report.refused.length > 0 && (
        <ul class="latin-refused">
          {report.refused.map((r) => (
            <li key={`${r.line}-${r.reason}`}>{lang === 'ar' ? r.messageAr : r.message}</li>
          ))}
        </ul>
      )}
    </div>
  );
}

/** The names the DAS files cannot write, as one list: proposals to accept, forms to type, a file to exchange. */
export function LatinNamesList() {
  const { wf, names } = useModels();
  const { t, lang } = useLang();
  const heading = useRef<HTMLHeadingElement>(null);
  const guesses = names.guesses.value;
  const busy = wf.busy.value;
  return (
    <section class="latin-list" aria-labelledby="latin-heading">
      <div class="latin-head">
        <h3 id="latin-heading" class="latin-title" ref={heading} tabIndex={-1}>
          {t('latinHeading')}
        </h3>
      </div>
      <div class="latin-tools">
        <button type="button" class="btn btn-primary btn-small" onClick={() => names.acceptAll()}>
          {t('latinAcceptAll')}
        </button>
        <button
          type="button"
          class="btn btn-secondary btn-small"
          disabled={busy}
          onClick={() => void names.exportCsv()}
        >
          {t('latinExport')}
        </button>
        <button
          type="button"
          class="btn btn-secondary btn-small"
          disabled={busy}
          onClick={() => void names.importCsv()}
        >
          {t('latinImport')}
        </button>
        <button type="button" class="btn btn-secondary btn-small latin-close" onClick={() => names.open(false)}>
          {t('latinClose')}
        </button>
      </div>
      {guesses > 0 && (
        <p class="latin-guesses">{fill(t('latinGuessesLeft'), { guesses: counted(guesses, 'guess', lang) })}</p>
      )}
      <ImportReport />
      <p class="latin-keys">{t('latinKeysHint')}</p>
      {names.invalid.value.size > 0 && (
        <p class="latin-invalid" id="latin-invalid" role="alert">
          {t('latinInvalid')}
        </p>
      )}
      <div class="latin-columns" aria-hidden="true">
        <span>{t('latinColEmployee')}</span>
        <span>{t('latinColNom')}</span>
        <span>{t('latinColPrenom')}</span>
        <span />
      </div>
      <Rows />
    </section>
  );
}
