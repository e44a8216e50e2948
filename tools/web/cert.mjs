// The certificates of `./play --web --https`, made on this machine with openssl: a certificate
// authority of this computer's own (made once; a phone installs and trusts it), and a server
// certificate it signs for the addresses being served (made again when they change).
// Kept in $XDG_DATA_HOME/chomp/https (else ~/.local/share/chomp/https); the keys never leave it.
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { homedir, hostname } from 'node:os';
import { isIP } from 'node:net';
import { join } from 'node:path';

export function defaultCertDir() {
  const data = process.env.XDG_DATA_HOME || join(homedir(), '.local/share');
  return join(data, 'chomp/https');
}

const openssl = (args, cwd) => execFileSync('openssl', args, { cwd, stdio: ['ignore', 'pipe', 'pipe'] });

// `addresses`: the IP addresses and host names the server answers on; localhost, 127.0.0.1 and
// this computer's name are always in. Returns { key, cert, ca } in PEM and the CA's file.
export function localCertificate({ dir = defaultCertDir(), addresses = [] } = {}) {
  mkdirSync(dir, { recursive: true, mode: 0o700 });
  const caKey = join(dir, 'chomp-ca.key'), caFile = join(dir, 'chomp-ca.crt');
  if (!existsSync(caKey) || !existsSync(caFile)) {
    openssl(['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-sha256', '-days', '3650',
      '-keyout', caKey, '-out', caFile, '-subj', `/CN=Chomp on ${hostname()}`,
      '-addext', 'basicConstraints=critical,CA:TRUE,pathlen:0',
      '-addext', 'keyUsage=critical,keyCertSign,cRLSign'], dir);
    chmodSync(caKey, 0o600);
  }
  const names = [...new Set(['localhost', '127.0.0.1', hostname(), ...addresses].filter(n => n && n !== '0.0.0.0' && n !== '::'))].sort();
  const san = names.map(n => (isIP(n) ? `IP:${n}` : `DNS:${n}`)).join(',');
  const key = join(dir, 'server.key'), cert = join(dir, 'server.crt'), sanFile = join(dir, 'server.san');
  const fresh = existsSync(key) && existsSync(cert) && existsSync(sanFile) && readFileSync(sanFile, 'utf8') === san &&
    (() => { try { openssl(['x509', '-in', cert, '-noout', '-checkend', String(7 * 86400)], dir); return true; } catch { return false; } })();
  if (!fresh) {
    const ext = join(dir, 'server.ext');
    // Phones refuse server certificates valid for longer than 398 days.
    writeFileSync(ext, `subjectAltName=${san}\nbasicConstraints=critical,CA:FALSE\n` +
      'keyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n');
    openssl(['req', '-newkey', 'rsa:2048', '-nodes', '-sha256', '-keyout', key, '-out', join(dir, 'server.csr'),
      '-subj', '/CN=Chomp'], dir);
    openssl(['x509', '-req', '-in', join(dir, 'server.csr'), '-CA', caFile, '-CAkey', caKey, '-CAcreateserial',
      '-sha256', '-days', '397', '-extfile', ext, '-out', cert], dir);
    chmodSync(key, 0o600);
    writeFileSync(sanFile, san);
  }
  return { key: readFileSync(key), cert: readFileSync(cert), ca: readFileSync(caFile), caFile, names };
}
