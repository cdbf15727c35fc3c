import type { ComponentChildren } from 'preact';

/** A link that opens in a new window and tells the target nothing about this page. */
export function ExternalLink(props: { href: string; class?: string; children: ComponentChildren }) {
  return (
    <a href={props.href} class={props.class} target="_blank" rel="noreferrer noopener">
      {props.children}
    </a>
  );
}
