import type { ValidationIssue } from '../domain';
import { issueMessage } from '../domain';
import { employeeOf, employeeTag } from '../app/review';
import { useLang, useModels } from './context';

/** A boxed list of findings, in the error or the warning tone. */
export function IssuePanel(props: {
  tone: 'error' | 'warning';
  title: string;
  hint?: string;
  issues: readonly ValidationIssue[];
  onPick?: (issue: ValidationIssue) => void;
}) {
  const { wf } = useModels();
  const { lang } = useLang();
  const scan = wf.scan.value;
  const mark = props.tone === 'error' ? '✕' : '⚠';
  const { onPick } = props;
  return (
    <section class="issue-panel" data-tone={props.tone}>
      <h3 class="issue-title">{props.title}</h3>
      {props.hint && <p class="issue-hint">{props.hint}</p>}
      <ul class="issue-list">
        {props.issues.map((issue, i) => {
          const employee = employeeOf(scan, issue);
          const body = (
            <>
              {mark} {issueMessage(lang, issue)}
              {employee && (
                <>
                  {' '}
                  <span class="issue-tag" dir="ltr">
                    {employeeTag(employee)}
                  </span>
                </>
              )}
            </>
          );
          return (
            <li key={i}>
              {onPick ? (
                <button type="button" class="issue-pick" onClick={() => onPick(issue)}>
                  {body}
                </button>
              ) : (
                <span class="issue-text">{body}</span>
              )}
            </li>
          );
        })}
      </ul>
    </section>
  );
}
