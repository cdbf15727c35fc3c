import { declaredEmployer } from './declaration';
import { formatCentimes, plainDecimal } from './format';
import { DURATION_FIELDS, SALARY_FIELDS } from './quarters';
import type {
  DeclarationLine,
  DeclarationPack,
  EmployerForm,
  PackCompany,
  PackEmployee,
  PackQuarter,
  PackQuarterKey,
} from './types';

/** The pack's format name and version. */
export const PACK_FORMAT = 'quartalo-pack';
export const PACK_VERSION = 1;
/** The pack file's extension, without the dot. */
export const PACK_EXTENSION = 'quartalopack';

const QUARTER_KEYS: readonly PackQuarterKey[] = ['1', '2', '3', '4'];

/** The signed file: the pack's members, then its signature. */
export type SignedPack = DeclarationPack & { signature: string };

/**
 * The quarters of a line that carry a duration or a salary above 0, keyed
 * "1" to "4"; a quarter with neither is left out.
 */
function packQuarters(line: DeclarationLine): PackEmployee['quarters'] {
  const quarters: PackEmployee['quarters'] = {};
  for (let i = 0; i < 4; i++) {
    const jours = line[DURATION_FIELDS[i]!];
    const salaire = line[SALARY_FIELDS[i]!];
    if (jours > 0 || salaire > 0) {
      const quarter: PackQuarter = { jours: plainDecimal(jours), salaire: formatCentimes(salaire) };
      quarters[QUARTER_KEYS[i] as PackQuarterKey] = quarter;
    }
  }
  return quarters;
}

/**
 * The pack of a declaration and its suggested file name,
 * "quartalopack-{annee}-{matriculeEmployeur}.quartalopack". Texts go in as the
 * form and the lines hold them, untrimmed; an empty declaration type becomes "N".
 *
 * @throws RangeError when `annee` is not a whole number or a salary is not a
 *   whole number of centimes: the export is refused before that can happen.
 * @example buildPack(form, 2024, lines).fileName // "quartalopack-2024-0123456789.quartalopack"
 */
export function buildPack(
  form: EmployerForm,
  annee: number,
  lines: readonly DeclarationLine[],
): { pack: DeclarationPack; fileName: string } {
  if (!Number.isInteger(annee)) throw new RangeError(`buildPack: the year is not a whole number: ${String(annee)}`);
  const employer = declaredEmployer(form);
  const company: PackCompany = {
    matriculeEmployeur: form.matriculeEmployeur,
    raisonSociale: form.raisonSociale,
    adresse: form.adresse,
    centrePayeur: form.centrePayeur,
    typeDeclaration: employer.typeDeclaration,
  };
  const employees: PackEmployee[] = lines.map((line) => ({
    nas: line.nas,
    nom: line.nom,
    prenom: line.prenom,
    dateNaissance: line.dateNaissance ?? '',
    dateEntree: line.dateEntree ?? '',
    dateSortie: line.dateSortie ?? '',
    unite: line.unite,
    fonction: line.observation ?? '',
    quarters: packQuarters(line),
  }));
  const pack: DeclarationPack = { format: PACK_FORMAT, version: PACK_VERSION, annee, company, employees };
  return { pack, fileName: `quartalopack-${annee}-${company.matriculeEmployeur}.${PACK_EXTENSION}` };
}

/**
 * The pack with its members in the format's order and nothing else, so the
 * signed text does not depend on how the object was put together (or on a
 * stale signature left on it).
 */
function canonical(pack: DeclarationPack): DeclarationPack {
  const c = pack.company;
  return {
    format: pack.format,
    version: pack.version,
    annee: pack.annee,
    company: {
      matriculeEmployeur: c.matriculeEmployeur,
      raisonSociale: c.raisonSociale,
      adresse: c.adresse,
      centrePayeur: c.centrePayeur,
      typeDeclaration: c.typeDeclaration,
    },
    employees: pack.employees.map((e) => {
      const quarters: PackEmployee['quarters'] = {};
      for (const key of QUARTER_KEYS) {
        const q = e.quarters[key];
        if (q !== undefined) quarters[key] = { jours: q.jours, salaire: q.salaire };
      }
      return {
        nas: e.nas,
        nom: e.nom,
        prenom: e.prenom,
        dateNaissance: e.dateNaissance,
        dateEntree: e.dateEntree,
        dateSortie: e.dateSortie,
        unite: e.unite,
        fonction: e.fonction,
        quarters,
      };
    }),
  };
}

/** The compact JSON text of the pack, the input of the signature. */
export function compactPackText(pack: DeclarationPack): string {
  return JSON.stringify(canonical(pack));
}

function toHex(buffer: ArrayBuffer): string {
  let hex = '';
  for (const byte of new Uint8Array(buffer)) hex += byte.toString(16).padStart(2, '0');
  return hex;
}

/** The lowercase hex SHA-256 of some bytes, as a file written from them would give. */
export async function sha256Hex(bytes: Uint8Array): Promise<string> {
  const subtle = globalThis.crypto?.subtle;
  if (subtle === undefined) throw new Error('SHA-256 indisponible dans ce navigateur.');
  return toHex(await subtle.digest('SHA-256', bytes as Uint8Array<ArrayBuffer>));
}

/**
 * Signs the pack and makes the file: `signature` is the lowercase hex SHA-256
 * of the compact JSON text in UTF-8, `bytes` the UTF-8 of the indented text
 * with the signature as last member. Identical packs give identical bytes.
 *
 * Rejects when the Web Crypto digest is unavailable (a page not served from a
 * secure context has none), so a file is never written unsigned.
 */
export async function packFile(pack: DeclarationPack): Promise<{ signature: string; bytes: Uint8Array }> {
  const subtle = globalThis.crypto?.subtle;
  if (subtle === undefined) {
    throw new Error('Signature impossible : la fonction SHA-256 du navigateur est indisponible.');
  }
  const ordered = canonical(pack);
  const encoder = new TextEncoder();
  const digest = await subtle.digest('SHA-256', encoder.encode(JSON.stringify(ordered)));
  const signature = toHex(digest);
  const signed: SignedPack = { ...ordered, signature };
  return { signature, bytes: encoder.encode(JSON.stringify(signed, null, 2)) };
}
