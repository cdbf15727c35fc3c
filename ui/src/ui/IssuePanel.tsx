import { memo } from 'preact/compat';
import { useRef } from 'preact/hooks';
import type { EmployeeRecord, Lang, ValidationIssue } from '../domain';
import { issueMessage } from '../domain';
import { employeeOf } from '../app/review';
import { EmployeeTag } from './Isolate';
import { useLang, useModels } from './context';

type Pick = (issue: ValidationIssue) => void;

// Issue lists are recomputed as wholes, but most findings survive a keystroke as
// the same objects: keyed by identity, an unchanged item is neither re-keyed nor redrawn.
const ids = new WeakMap<ValidationIssue, number>();
let nextId = 0;
function idOf(issue: ValidationIssue): number {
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
  pick: { current: Pick | undefined };
}

function ItemView({ issue, employee, lang, mark, pick }: ItemProps) {
  const body = (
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
  return (
    <li>
      {pick.current ? (
        <button type="button" class="issue-pick" onClick={() => pick.current?.(issue)}>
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
    a.issue === b.issue && a.employee === b.employee && a.lang === b.lang && a.mark === b.mark && a.pick === b.pick,
);

/** A boxed list of findings, in the error or the warning tone. */
export function IssuePanel(props: {
  tone: 'error' | 'warning';
  title: string;
  hint?: string;
  issues: readonly ValidationIssue[];
  onPick?: Pick;
}) {
  const { wf } = useModels();
  const { lang } = useLang();
  const scan = wf.scan.value;
  const mark = props.tone === 'error' ? '✕' : '⚠';
  // A stable holder keeps item props equal while the handler itself is a new closure each time.
  const pick = useRef(props.onPick);
  pick.current = props.onPick;
  return (
    <section class="issue-panel" data-tone={props.tone}>
      <h3 class="issue-title">{props.title}</h3>
      {props.hint && <p class="issue-hint">{props.hint}</p>}
      <ul class="issue-list">
        {props.issues.map((issue) => (
          <Item key={idOf(issue)} issue={issue} employee={employeeOf(scan, issue)} lang={lang} mark={mark} pick={pick} />
        ))}
      </ul>
    </section>
  );
}
