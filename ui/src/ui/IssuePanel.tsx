import type { ComponentChildren } from 'preact';
import { memo } from 'preact/compat';
import { useRef } from 'preact/hooks';
import type { EmployeeRecord, Lang, ValidationIssue } from '../domain';
import { issueMessage } from '../domain';
import { employeeOf } from '../app/review';
import { EmployeeTag } from './Isolate';
import { useLang, useModels } from './context';
import { GroupItems } from './IssueGroups';
import { idOf } from './list/issueIds';
import { useRovingFocus } from './list/useRovingFocus';

type PickIssue = (issue: ValidationIssue) => void;

interface ItemProps {
  issue: ValidationIssue;
  employee: EmployeeRecord | null;
  lang: Lang;
  mark: string;
  pick: { current: PickIssue | undefined };
  /** The item's place in the list, and whether the list's one Tab stop is this item. */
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
    <li data-at={at}>
      {pick.current ? (
        <button type="button" class="issue-pick" tabIndex={tabbable ? 0 : -1} onClick={() => pick.current?.(issue)}>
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

// Beyond this many, the findings are drawn as one-line items, only those in view.
const PLAIN_LIMIT = 40;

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
  const pickLong = useRef((issue: ValidationIssue) => pick.current?.(issue)).current;
  const list = useRef<HTMLUListElement>(null);
  const count = props.issues.length;
  const roving = useRovingFocus({ count, box: list, show: () => undefined });
  const long = count > PLAIN_LIMIT && props.onPick !== undefined;
  return (
    <section class="issue-panel" data-tone={props.tone}>
      <h3 class="issue-title">{props.title}</h3>
      {props.hint && <p class="issue-hint">{props.hint}</p>}
      {long ? (
        <GroupItems issues={props.issues} pick={pickLong} />
      ) : (
        <ul class="issue-list" ref={list} onKeyDown={roving.onKeyDown} onFocusIn={roving.onFocusIn}>
          {props.issues.map((issue, at) => (
            <Item
              key={idOf(issue)}
              issue={issue}
              employee={employeeOf(scan, issue)}
              lang={lang}
              mark={mark}
              pick={pick}
              at={at}
              tabbable={at === roving.active}
            />
          ))}
        </ul>
      )}
      {props.children}
    </section>
  );
}
