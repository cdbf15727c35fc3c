import type { ComponentChildren } from 'preact';
import { memo } from 'preact/compat';
import { useRef, useState } from 'preact/hooks';
import type { EmployeeRecord, Lang, ValidationIssue } from '../domain';
import { issueMessage } from '../domain';
import { employeeOf } from '../app/review';
import { EmployeeTag } from './Isolate';
import { useLang, useModels } from './context';
import { rovingTarget } from './focus';

type PickIssue = (issue: ValidationIssue) => void;

// Issue lists are recomputed as wholes, but most findings survive a keystroke as
// the same objects: keyed by identity, an unchanged item is neither re-keyed nor redrawn.
const ids = new WeakMap<ValidationIssue, number>();
let nextId = 0;
export function idOf(issue: ValidationIssue): number {
  let id = ids.get(issue);
  if (id === undefined) {
    id = nextId++;
    ids.set(issue, id);
  }
  return id;
}

interface ItemProps {
  issue: ValidationIssue;
  employee: EmployeeRecord | null;
  lang: Lang;
  mark: string;
  pick: { current: PickIssue | undefined };
  /** The issue's id, and whether the list's one Tab stop is this item. */
  at: number;
  tabbable: boolean;
}

/** The mark, the message in the current language, then the employee's tag. */
export function IssueBody({ issue, employee, lang, mark }: Pick<ItemProps, 'issue' | 'employee' | 'lang' | 'mark'>) {
  return (
    <>
      {mark} {issueMessage(lang, issue)}
      {employee && (
        <>
          {' '}
          <span class="issue-tag" dir="ltr">
            <EmployeeTag employee={employee} />
          </span>
        </>
      )}
    </>
  );
}

function ItemView({ issue, employee, lang, mark, pick, at, tabbable }: ItemProps) {
  const body = <IssueBody issue={issue} employee={employee} lang={lang} mark={mark} />;
  return (
    <li>
      {pick.current ? (
        <button
          type="button"
          class="issue-pick"
          data-at={at}
          tabIndex={tabbable ? 0 : -1}
          onClick={() => pick.current?.(issue)}
        >
          {body}
        </button>
      ) : (
        <span class="issue-text">{body}</span>
      )}
    </li>
  );
}

const Item = memo(
  ItemView,
  (a, b) =>
    a.issue === b.issue &&
    a.employee === b.employee &&
    a.lang === b.lang &&
    a.mark === b.mark &&
    a.pick === b.pick &&
    a.at === b.at &&
    a.tabbable === b.tabbable,
);

/**
 * Keyboard handling of a list whose items are one Tab stop: the arrows, Home
 * and End move between the items, and the item last reached keeps the stop.
 * Items are told apart by their issue's id, not their position, so that a
 * finding added at the top redraws no other item.
 */
export function useRovingList(ids: readonly number[]) {
  const [active, setActive] = useState<number | null>(null);
  const current = active !== null && ids.includes(active) ? active : (ids[0] ?? null);
  const onKeyDown = (e: KeyboardEvent) => {
    const items = [...(e.currentTarget as HTMLElement).querySelectorAll<HTMLElement>('[data-at]')];
    const from = items.indexOf((e.target as HTMLElement).closest<HTMLElement>('[data-at]')!);
    if (from < 0) return;
    const next = rovingTarget(e.key, from, items.length);
    if (next === null) return;
    e.preventDefault();
    setActive(Number(items[next]!.dataset['at']));
    items[next]!.focus();
  };
  const onFocusIn = (e: FocusEvent) => {
    const at = (e.target as HTMLElement).closest<HTMLElement>('[data-at]')?.dataset['at'];
    if (at !== undefined && Number(at) !== current) setActive(Number(at));
  };
  return { active: current, onKeyDown, onFocusIn };
}

/** A boxed list of findings, in the error or the warning tone. */
export function IssuePanel(props: {
  tone: 'error' | 'warning';
  title: string;
  hint?: string;
  issues: readonly ValidationIssue[];
  onPick?: PickIssue;
  children?: ComponentChildren;
}) {
  const { wf } = useModels();
  const { lang } = useLang();
  const scan = wf.scan.value;
  const mark = props.tone === 'error' ? '✕' : '⚠';
  // A stable holder keeps item props equal while the handler itself is a new closure each time.
  const pick = useRef(props.onPick);
  pick.current = props.onPick;
  const roving = useRovingList(props.issues.map(idOf));
  return (
    <section class="issue-panel" data-tone={props.tone}>
      <h3 class="issue-title">{props.title}</h3>
      {props.hint && <p class="issue-hint">{props.hint}</p>}
      <ul class="issue-list" onKeyDown={roving.onKeyDown} onFocusIn={roving.onFocusIn}>
        {props.issues.map((issue) => {
          const id = idOf(issue);
          return (
            <Item
              key={id}
              issue={issue}
              employee={employeeOf(scan, issue)}
              lang={lang}
              mark={mark}
              pick={pick}
              at={id}
              tabbable={id === roving.active}
            />
          );
        })}
      </ul>
      {props.children}
    </section>
  );
}
