// The client file's commands over the page's invoke channel.
import { DEFAULT_LANG, type Bilingual, type Lang } from '../domain';
import type { Invoke } from '../platform/bridge';
import { pickFile, readPickedText } from '../platform/chosenFile';
import type { ClientList, KeptFiled, OpenedClient, YearChanges } from './types';
import { CLIENT_DIALOG_TEXTS } from './texts';

/** A reply that does not have the shape the page relies on. */
function shapeError(command: string): Error {
  return new Error(`${command}: réponse inattendue`);
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

const asPath = (value: unknown): string | null => (typeof value === 'string' ? value : null);

/** The client file as the page uses it. */
export interface ClientFile {
  open(folder: string, employer: string, name: string, year: number): Promise<OpenedClient>;
  list(): Promise<ClientList>;
  /** Adds one folder, or every payroll folder under a root; the ids added. */
  add(path: string, root: boolean): Promise<number[]>;
  save(client: number, year: number, changes: YearChanges): Promise<void>;
  record(
    client: number,
    year: number,
    entry: { kind: string; files: { path: string; sha256: string }[]; lines: number; mass: number },
  ): Promise<void>;
  /** Keeps a normal declaration just saved as the year's filed one; gives it back as kept. */
  fileDeclaration(client: number, year: number, filed: Omit<KeptFiled, 'at'>): Promise<KeptFiled>;
  remove(client: number): Promise<void>;
  /** Asks where to write the backup, then writes it; false when cancelled. */
  exportClient(client: number, defaultName: string): Promise<boolean>;
  /** Asks which backup to read, then merges it; false when cancelled. */
  importClient(): Promise<boolean>;
  /** Asks which file of contribution returns to read, then gives its text; null when cancelled. */
  readDacFile(): Promise<string | null>;
  pickFolder(title: Bilingual): Promise<string | null>;
}

/** The client file's commands; its dialogs are asked in the page's language at the moment they open. */
export function createClientFile(invoke: Invoke, lang: () => Lang = () => DEFAULT_LANG): ClientFile {
  return {
    async open(folder, employer, name, year) {
      const reply = await invoke('client_open', { folder, employer, name, year });
      if (!isObject(reply) || !isObject(reply['client']) || !isObject(reply['work'])) throw shapeError('client_open');
      return reply as unknown as OpenedClient;
    },
    async list() {
      const reply = await invoke('client_list', {});
      if (!isObject(reply) || !Array.isArray(reply['clients'])) throw shapeError('client_list');
      return reply as unknown as ClientList;
    },
    async add(path, root) {
      const reply = await invoke('client_add', { path, root });
      if (!isObject(reply) || !Array.isArray(reply['added'])) throw shapeError('client_add');
      return reply['added'] as number[];
    },
    async save(client, year, changes) {
      await invoke('client_save', { client, year, changes });
    },
    async record(client, year, entry) {
      await invoke('client_history', { client, year, entry });
    },
    async fileDeclaration(client, year, filed) {
      const reply = await invoke('client_filed', { client, year, filed });
      if (!isObject(reply) || typeof reply['at'] !== 'number' || !Array.isArray(reply['employees']))
        throw shapeError('client_filed');
      return reply as unknown as KeptFiled;
    },
    async remove(client) {
      await invoke('client_remove', { client });
    },
    async exportClient(client, defaultName) {
      const language = lang();
      const filters = [{ name: CLIENT_DIALOG_TEXTS.backupFilter[language], extensions: ['json'] }];
      const options = { defaultPath: defaultName, filters, language };
      const path = asPath(await invoke('dialog:save', { options }));
      if (path === null) return false;
      await invoke('client_export', { client, path });
      return true;
    },
    async importClient() {
      const path = await pickFile(invoke, CLIENT_DIALOG_TEXTS.importTitle, lang());
      if (path === null) return false;
      await invoke('client_import', { path });
      return true;
    },
    async readDacFile() {
      const path = await pickFile(invoke, CLIENT_DIALOG_TEXTS.dacTitle, lang());
      return path === null ? null : readPickedText(invoke, 'client_dac_file', path);
    },
    async pickFolder(title) {
      const language = lang();
      const options = { directory: true, multiple: false, title: title[language], language };
      return asPath(await invoke('dialog:open', { options }));
    },
  };
}
