import type { ComponentChildren } from 'preact';
import { memo } from 'preact/compat';
import { useState } from 'preact/hooks';
import type { EmployeeCorrections, EmployeeRecord, IssueGroup, Lang, ValidationIssue } from '../domain';
import { fill, groupTitle, issueMessage } from '../domain';
import { firstHolderOf } from '../app/duplicates';
import { visibleControls } from '../app/visibleText';
import { employeeOf, employeeTag } from '../app/review';
import { useLang, useModels } from './context';
import { idOf } from './list/issueIds';
import { EmployeeTag } from './Isolate';
import { useRovingFocus } from './list/useRovingFocus';
import { useWindowedList } from './list/useWindowedList';

// A group may hold thousands of issues; only the items in view are drawn, each
// one line high (ITEM_HEIGHT px, held by the style sheet), the full text in its tooltip.
const ITEM_HEIGHT = 28;
const LIST_HEIGHT = 224;
const OVERSCAN = 6;

interface ItemProps {
  issue: ValidationIssue;
  /** The text shown, in the current language. */
  message: string;
  employee: EmployeeRecord | null;
  typed: EmployeeCorrections | undefined;
  lang: Lang;
  at: number;
  tabbable: boolean;
  pick: (issue: ValidationIssue) => void;
}

function ItemView({ issue, message, employee, typed, at, tabbable, pick }: ItemProps) {
  return (
    <li data-at={at}>
      <button type="button" class="group-item" tabIndex={tabbable ? 0 : -1} title={message} onClick={() => pick(issue)}>
        {employee && (
          <>
            <span class="issue-tag" dir="ltr">
              <EmployeeTag employee={employee} typed={typed} />
            </span>{' '}
          </>
        )}
        <span class="group-item-text">{message}</span>
      </button>
    </li>
  );
}

const Item = memo(
  ItemView,
  (a, b) =>
    a.issue === b.issue &&
    a.message === b.message &&
    a.employee === b.employee &&
    a.typed === b.typed &&
    a.lang === b.lang &&
    a.at === b.at &&
    a.tabbable === b.tabbable &&
    a.pick === b.pick,
);

const NO_TALL = -1;

/** The issues of one kind, drawn as far as they are in view, one Tab stop for all. */
export function GroupItems({
  issues,
  pick,
}: {
  issues: readonly ValidationIssue[];
  pick: (issue: ValidationIssue) => void;
}) {
  const { wf } = useModels();
  const { lang, t } = useLang();
  const scan = wf.scan.value;
  const corrections = wf.corrections.value;
  const count = issues.length;
  // A number declared twice: this employee's tag, the number as shown, and the other employee.
  const messageOf = (issue: ValidationIssue) => {
    const first = firstHolderOf(wf.lines.value, issue);
    const other = first && scan?.employees[first.empIndex];
    if (!other) return issueMessage(lang, issue);
    const nas = wf.lines.value[issue.lineIndex!]!.nas;
    return fill(t('nasDuplicateOf'), {
      nas: visibleControls(nas),
      other: employeeTag(other, corrections.get(other.matricule)),
    });
  };
  const list = useWindowedList<HTMLUListElement>(
    { count, itemHeight: ITEM_HEIGHT, tallAt: NO_TALL, tallExtra: 0 },
    { overscan: OVERSCAN, minHeight: Math.min(LIST_HEIGHT, count * ITEM_HEIGHT) },
  );
  const roving = useRovingFocus({ count, box: list.box, show: list.show });
  return (
    <ul
      class="group-items"
      ref={list.box}
      onScroll={list.onScroll}
      onKeyDown={roving.onKeyDown}
      onFocusIn={roving.onFocusIn}
    >
      {list.before > 0 && <li class="spacer" aria-hidden="true" style={{ height: `${list.before}px` }} />}
      {issues.slice(list.first, list.last).map((issue, i) => {
        const employee = employeeOf(scan, issue);
        return (
          <Item
            key={idOf(issue)}
            issue={issue}
            message={messageOf(issue)}
            employee={employee}
            typed={employee ? corrections.get(employee.matricule) : undefined}
            lang={lang}
            at={list.first + i}
            tabbable={list.first + i === roving.active}
            pick={pick}
          />
        );
      })}
      {list.after > 0 && <li class="spacer" aria-hidden="true" style={{ height: `${list.after}px` }} />}
    </ul>
  );
}

/**
 * Issues gathered by kind, one line per kind with a count of employees, each
 * kind opening to its issues. Error kinds start open: every one of them must
 * be mended; warning kinds start closed.
 */
export function IssueGroups(props: {
  tone: 'error' | 'warning';
  id?: string;
  title: string;
  /** The heading, for the view that sends the focus to it. */
  headingRef?: { current: HTMLHeadingElement | null };
  hint: string;
  groups: readonly IssueGroup[];
  onPick: (issue: ValidationIssue) => void;
  children?: ComponentChildren;
}) {
  const { lang } = useLang();
  const startOpen = props.tone === 'error';
  // Kinds the user opened, or closed when they start open.
  const [flipped, setFlipped] = useState<ReadonlySet<string>>(new Set());
  if (props.groups.length === 0) return null;
  const toggle = (code: string) => {
    const next = new Set(flipped);
    if (!next.delete(code)) next.add(code);
    setFlipped(next);
  };
  const mark = props.tone === 'error' ? '✕' : '⚠';
  return (
    <section class="issue-panel" data-tone={props.tone} id={props.id}>
      <h3 class="issue-title" ref={props.headingRef} tabIndex={-1}>
        {props.title}
      </h3>
      <p class="issue-hint">{props.hint}</p>
      <ul class="group-list">
        {props.groups.map((group) => {
          const isOpen = flipped.has(group.code) !== startOpen;
          return (
            <li key={group.code} data-code={group.code}>
              <button type="button" class="group-toggle" aria-expanded={isOpen} onClick={() => toggle(group.code)}>
                <span class="group-caret" aria-hidden="true">
                  ▸
                </span>{' '}
                {mark} {groupTitle(lang, group)}
              </button>
              {isOpen && <GroupItems issues={group.issues} pick={props.onPick} />}
            </li>
          );
        })}
      </ul>
      {props.children}
    </section>
  );
}
