import type { ComponentChildren } from 'preact';
import { cutTemplate, valueIn, type EmployeeCorrections, type EmployeeRecord } from '../domain';
import { employeeTagParts } from '../app/review';

// The file extension starts with a dot, which the bidirectional algorithm would
// otherwise carry to the far side of the word in Arabic.
const EXTENSION = /(\.quartalopack)/;

/** The text with every ".quartalopack" kept as one left-to-right island. */
export function withLtrExtension(text: string): ComponentChildren {
  return text.split(EXTENSION).map((part, i) => (i % 2 === 1 ? <bdi dir="ltr">{part}</bdi> : part));
}

/**
 * Fills `{name}` placeholders with values isolated from the surrounding text,
 * so that numbers and Latin names keep their place in an Arabic sentence.
 */
export function fillIsolated(template: string, values: Readonly<Record<string, string | number>>): ComponentChildren {
  const { texts, names } = cutTemplate(template);
  return texts.flatMap((text, i) => {
    const name = names[i];
    if (name === undefined) return [text];
    return [text, <bdi>{valueIn(values, name) ?? `{${name}}`}</bdi>];
  });
}

/**
 * An employee's tag, "name · matricule", each part isolated: an Arabic name
 * would otherwise take the number after it into its own direction and show
 * it first, and a matricule holding direction controls would reorder itself
 * (they are written out as escapes besides). The name is the one typed in the
 * program when there is one.
 */
export function EmployeeTag({
  employee,
  typed,
}: {
  employee: EmployeeRecord;
  typed?: EmployeeCorrections | undefined;
}) {
  const { name, matricule } = employeeTagParts(employee, typed);
  const number = (
    <bdi dir="ltr" class="tag-number">
      {matricule}
    </bdi>
  );
  if (!name) return number;
  return (
    <>
      <bdi class="tag-name">{name}</bdi> · {number}
    </>
  );
}
