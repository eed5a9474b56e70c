#!/usr/bin/env bash
# Builds an ICP-Brasil-like test PKI in OUTDIR (openssl CLI, softhsm2-util, pkcs11-tool). Nothing here is
# committed: every key and certificate is made at test time, with dates relative to now (except the expired
# one, whose dates lie in the past on purpose, and the one not valid yet, whose dates lie far ahead). Running it again replaces OUTDIR's content as a whole.
#
#   tools/mkpki.sh OUTDIR
#
# Outputs (all PEM unless said otherwise; every PFX and token PIN below is for tests only):
#   root.crt, root.key             CN=AC Raiz Teste ICP-Brasil v1 (self-signed, 10 years)
#   inter.crt, inter.key           CN=AC TESTE RFB, OU=Secretaria da Receita Federal do Brasil - RFB, O=ICP-Brasil, C=BR
#   ca-bundle.pem                  inter + root (trust for the server and for client certificates)
#   server.crt, server.key         CN=localhost, SAN DNS:localhost + IP:127.0.0.1, issued by AC TESTE RFB
#   server-chain.pem               server + inter
#   server-nome-errado.crt         CN=outro.example, SAN DNS:outro.example only, key server.key, issued by AC TESTE RFB;
#                                  server-nome-errado-chain.pem: it + inter
#   server-vencido.crt             as server.crt (localhost, 127.0.0.1, key server.key), valid 01/01/2023 to
#                                  01/01/2024 UTC; server-vencido-chain.pem: it + inter
#   client.crt, client.key         e-CNPJ A1, serial 00A1B2C3D4E5F60718293A4B5C6D7E8F (high bit set: the Windows
#                                  form keeps the 00 sign byte), CN=EMPRESA MODELO LTDA:12345678000195,
#                                  ST=SP, L=São Paulo, e-mail in the SAN; CNPJ otherName 2.16.76.1.3.3 as OCTET STRING
#   client-aes.pfx                 client + key + inter, PBES2/AES-256-CBC, SHA-256 MAC (OpenSSL 3 default)
#   client-3des.pfx                the same, PBE-SHA1-3DES for key and certificates, SHA-1 MAC (Windows style)
#   client-legacy.pfx              the same, RC2-40 certificates + 3DES key, SHA-1 MAC (needs the legacy provider)
#   client2.crt/.key/.pfx          e-CNPJ A1, serial 3C0FFEE2, CN=EMPRESA DOIS LTDA:98765432000198,
#                                  CNPJ otherName as PrintableString; PFX in AES form
#   semcnpj.crt/.key/.pfx          serial 5E4C4E9A, CN=SERVICOS TRES LTDA:11222333000181, no subject alternative
#                                  name at all (the CNPJ only in the CN); PFX in AES form
#   expired.crt/.key/.pfx          e-CNPJ A1, serial 0E0E0E01, CN=EMPRESA VENCIDA LTDA:12345678000195,
#                                  valid 01/01/2023 00:00:00 UTC to 01/01/2024 00:00:00 UTC; PFX in AES form
#   futuro.crt/.key/.pfx           e-CNPJ A1, serial 0F0F0F01, CN=EMPRESA FUTURA LTDA:12345678000195, not valid
#                                  yet: 01/01/2099 12:00:00 UTC to 01/01/2100 12:00:00 UTC; PFX in AES form
#   token.crt, token.key           e-CNPJ A3, serial 7A3B0C0D, CN=EMPRESA TOKEN LTDA:11222333000181 (OCTET STRING)
#   alfa.crt/.key/.pfx             e-CNPJ A1 of an alphanumeric CNPJ, serial 4A1FA035,
#                                  CN=EMPRESA ALFA LTDA:12ABC34501DE35, CNPJ otherName 12ABC34501DE35 as OCTET
#                                  STRING; PFX in AES form
#   alfa2.crt                      key alfa.key, serial 4A1FA036, CNPJ otherName ZXCV1234000184 as PrintableString,
#                                  CN=EMPRESA ALFA DOIS LTDA:A1B2C3D4000193 (the otherName and the CN differ)
#   alfacn.crt                     key alfa.key, serial 4A1FA037, CN=EMPRESA ALFA CN LTDA:A1B2C3D4000193, no
#                                  subject alternative name (the alphanumeric CNPJ only in the CN)
#   softhsm2.conf, tokens/         a SoftHSM2 token labelled "ECNPJ-A3" (user PIN 1234, SO PIN 12345678) holding
#                                  token.key (private, id 01, label "EMPRESA TOKEN") and token.crt (same id/label);
#                                  export SOFTHSM2_CONF=OUTDIR/softhsm2.conf to reach it
#   pki.env                        shell lines with the values above (PKI_PASSWORD, PKI_PIN, PKI_SO_PIN,
#                                  PKI_TOKEN_LABEL, PKI_SOFTHSM_MODULE, SOFTHSM2_CONF)
# All PFX files use the password "senha123".
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi

for tool in openssl softhsm2-util pkcs11-tool; do
  command -v "$tool" >/dev/null || { echo "mkpki: $tool not found (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

SOFTHSM_MODULE=""
for m in /usr/lib/softhsm/libsofthsm2.so /usr/lib/x86_64-linux-gnu/softhsm/libsofthsm2.so; do
  [ -e "$m" ] && { SOFTHSM_MODULE=$m; break; }
done
[ -n "$SOFTHSM_MODULE" ] || { echo "mkpki: libsofthsm2.so not found" >&2; exit 1; }

OUT=$(mkdir -p "$1" && cd "$1" && pwd)
PASS=senha123
PIN=1234
SO_PIN=12345678
TOKEN_LABEL=ECNPJ-A3

# Build in a fresh sibling folder, then swap it in, so a half-made PKI never stays behind.
WORK=$(mktemp -d "${OUT%/}.tmp.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

cat >ext.cnf <<'EOF'
[ v3_root ]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash

[ v3_inter ]
basicConstraints = critical, CA:TRUE, pathlen:0
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid:always

[ v3_server ]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:localhost, IP:127.0.0.1
authorityKeyIdentifier = keyid

[ v3_server_outro ]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:outro.example
authorityKeyIdentifier = keyid

[ ecnpj_base ]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, nonRepudiation, keyEncipherment
extendedKeyUsage = clientAuth, emailProtection
certificatePolicies = 2.16.76.1.2.1.999
authorityKeyIdentifier = keyid

[ v3_ecnpj ]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, nonRepudiation, keyEncipherment
extendedKeyUsage = clientAuth, emailProtection
certificatePolicies = 2.16.76.1.2.1.999
authorityKeyIdentifier = keyid
subjectAltName = @san_octet

[ san_octet ]
otherName.1 = 2.16.76.1.3.4;OCTETSTRING:010119801234567890100000000000000000000000000SSP/SP
otherName.2 = 2.16.76.1.3.2;OCTETSTRING:FULANO DE TAL
otherName.3 = 2.16.76.1.3.3;OCTETSTRING:12345678000195
otherName.4 = 2.16.76.1.3.7;OCTETSTRING:000000000000
email.1 = fiscal@empresamodelo.com.br

[ v3_ecnpj_printable ]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, nonRepudiation, keyEncipherment
extendedKeyUsage = clientAuth, emailProtection
certificatePolicies = 2.16.76.1.2.1.999
authorityKeyIdentifier = keyid
subjectAltName = @san_printable

[ san_printable ]
otherName.1 = 2.16.76.1.3.2;PRINTABLESTRING:CICRANO DA SILVA
otherName.2 = 2.16.76.1.3.3;PRINTABLESTRING:98765432000198

[ v3_ecnpj_token ]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, nonRepudiation, keyEncipherment
extendedKeyUsage = clientAuth, emailProtection
certificatePolicies = 2.16.76.1.2.1.999
authorityKeyIdentifier = keyid
subjectAltName = @san_token

[ san_token ]
otherName.1 = 2.16.76.1.3.3;OCTETSTRING:11222333000181

[ v3_alfa ]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, nonRepudiation, keyEncipherment
extendedKeyUsage = clientAuth, emailProtection
certificatePolicies = 2.16.76.1.2.1.999
authorityKeyIdentifier = keyid
subjectAltName = @san_alfa

[ san_alfa ]
otherName.1 = 2.16.76.1.3.4;OCTETSTRING:020219851234567890100000000000000000000000000SSP/SP
otherName.2 = 2.16.76.1.3.2;OCTETSTRING:BELTRANO ALVES
otherName.3 = 2.16.76.1.3.3;OCTETSTRING:12ABC34501DE35
otherName.4 = 2.16.76.1.3.7;OCTETSTRING:000000000000

[ v3_alfa_printable ]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, nonRepudiation, keyEncipherment
extendedKeyUsage = clientAuth, emailProtection
certificatePolicies = 2.16.76.1.2.1.999
authorityKeyIdentifier = keyid
subjectAltName = @san_alfa_printable

[ san_alfa_printable ]
otherName.1 = 2.16.76.1.3.3;PRINTABLESTRING:ZXCV1234000184
EOF

# `openssl ca` is the only CLI path to explicit validity dates (the expired and the future certificates).
mkdir -p ca
: >ca/index.txt
cat >ca.cnf <<EOF
[ ca ]
default_ca = teste
[ teste ]
dir = $WORK/ca
database = \$dir/index.txt
new_certs_dir = \$dir
serial = \$dir/serial
default_md = sha256
policy = policy_any
unique_subject = no
copy_extensions = none
email_in_dn = no
[ policy_any ]
commonName = supplied
EOF

key() { openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$1.key" 2>/dev/null; }

# Root and intermediate.
key root
openssl req -new -x509 -utf8 -key root.key -sha256 -days 3650 -set_serial 0x01 \
  -subj "/C=BR/O=ICP-Brasil/OU=Instituto Nacional de Tecnologia da Informacao - ITI/CN=AC Raiz Teste ICP-Brasil v1" \
  -config ext.cnf -extensions v3_root -out root.crt

key inter
openssl req -new -utf8 -key inter.key \
  -subj "/C=BR/O=ICP-Brasil/OU=Secretaria da Receita Federal do Brasil - RFB/CN=AC TESTE RFB" -out inter.csr
openssl x509 -req -in inter.csr -CA root.crt -CAkey root.key -set_serial 0x02 -days 3000 -sha256 \
  -extfile ext.cnf -extensions v3_inter -out inter.crt 2>/dev/null

# sign NAME SERIAL EXTENSIONS: leaf certificate issued by the intermediate, valid one year from now.
sign() {
  openssl x509 -req -in "$1.csr" -CA inter.crt -CAkey inter.key -set_serial "$2" -days 365 -sha256 \
    -extfile ext.cnf -extensions "$3" -out "$1.crt" 2>/dev/null
}
# csr NAME SUBJECT (given in DER order, most general first)
csr() { key "$1" && openssl req -new -utf8 -key "$1.key" -subj "$2" -out "$1.csr"; }
ICP="/C=BR/O=ICP-Brasil/ST=SP/L=São Paulo/OU=AC TESTE RFB/OU=Secretaria da Receita Federal do Brasil - RFB"

csr server "/C=BR/O=Quorel Teste/CN=localhost"
sign server 0x5E12 v3_server
cat server.crt inter.crt >server-chain.pem

# Servers that do not prove who they are: another name, an expired certificate (same key).
openssl req -new -utf8 -key server.key -subj "/C=BR/O=Quorel Teste/CN=outro.example" -out server-nome-errado.csr
sign server-nome-errado 0x5E13 v3_server_outro
cat server-nome-errado.crt inter.crt >server-nome-errado-chain.pem

csr client "$ICP/OU=RFB e-CNPJ A1/OU=Presencial/CN=EMPRESA MODELO LTDA:12345678000195"
sign client 0x00A1B2C3D4E5F60718293A4B5C6D7E8F v3_ecnpj

csr client2 "$ICP/OU=RFB e-CNPJ A1/OU=Videoconferencia/CN=EMPRESA DOIS LTDA:98765432000198"
sign client2 0x3C0FFEE2 v3_ecnpj_printable

csr semcnpj "$ICP/OU=RFB e-CNPJ A1/CN=SERVICOS TRES LTDA:11222333000181"
sign semcnpj 0x5E4C4E9A ecnpj_base

csr token "$ICP/OU=RFB e-CNPJ A3/OU=Presencial/CN=EMPRESA TOKEN LTDA:11222333000181"
sign token 0x7A3B0C0D v3_ecnpj_token

# Alphanumeric CNPJs (in production since July 2026); the two variants reuse alfa.key.
csr alfa "$ICP/OU=RFB e-CNPJ A1/OU=Presencial/CN=EMPRESA ALFA LTDA:12ABC34501DE35"
sign alfa 0x4A1FA035 v3_alfa
openssl req -new -utf8 -key alfa.key -subj "$ICP/OU=RFB e-CNPJ A1/CN=EMPRESA ALFA DOIS LTDA:A1B2C3D4000193" \
  -out alfa2.csr
sign alfa2 0x4A1FA036 v3_alfa_printable
openssl req -new -utf8 -key alfa.key -subj "$ICP/OU=RFB e-CNPJ A1/CN=EMPRESA ALFA CN LTDA:A1B2C3D4000193" \
  -out alfacn.csr
sign alfacn 0x4A1FA037 ecnpj_base

csr expired "$ICP/OU=RFB e-CNPJ A1/CN=EMPRESA VENCIDA LTDA:12345678000195"
echo 0E0E0E01 >ca/serial
openssl ca -batch -config ca.cnf -cert inter.crt -keyfile inter.key -in expired.csr -preserveDN -utf8 \
  -startdate 20230101000000Z -enddate 20240101000000Z -extfile ext.cnf -extensions v3_ecnpj -notext \
  -out expired.crt 2>/dev/null

csr futuro "$ICP/OU=RFB e-CNPJ A1/CN=EMPRESA FUTURA LTDA:12345678000195"
echo 0F0F0F01 >ca/serial
openssl ca -batch -config ca.cnf -cert inter.crt -keyfile inter.key -in futuro.csr -preserveDN -utf8 \
  -startdate 20990101120000Z -enddate 21000101120000Z -extfile ext.cnf -extensions v3_ecnpj -notext \
  -out futuro.crt 2>/dev/null

openssl req -new -utf8 -key server.key -subj "/C=BR/O=Quorel Teste/CN=localhost" -out server-vencido.csr
echo 5E14 >ca/serial
openssl ca -batch -config ca.cnf -cert inter.crt -keyfile inter.key -in server-vencido.csr -preserveDN -utf8 \
  -startdate 20230101000000Z -enddate 20240101000000Z -extfile ext.cnf -extensions v3_server -notext \
  -out server-vencido.crt 2>/dev/null
cat server-vencido.crt inter.crt >server-vencido-chain.pem

cat inter.crt root.crt >ca-bundle.pem

# PKCS#12 files.
p12() {  # p12 OUT NAME [extra openssl pkcs12 options]
  local out=$1 name=$2
  shift 2
  openssl pkcs12 -export -inkey "$name.key" -in "$name.crt" -certfile inter.crt -name "$name" \
    -passout "pass:$PASS" "$@" -out "$out"
}
p12 client-aes.pfx client
p12 client-3des.pfx client -certpbe PBE-SHA1-3DES -keypbe PBE-SHA1-3DES -macalg sha1
p12 client-legacy.pfx client -legacy
p12 client2.pfx client2
p12 semcnpj.pfx semcnpj
p12 expired.pfx expired
p12 futuro.pfx futuro
p12 alfa.pfx alfa

# SoftHSM2 token with the A3 certificate. The configuration names the final folder.
mkdir -p tokens
printf 'directories.tokendir = %s/tokens\nobjectstore.backend = file\nlog.level = ERROR\n' "$WORK" >softhsm2.conf
export SOFTHSM2_CONF=$WORK/softhsm2.conf
softhsm2-util --init-token --free --label "$TOKEN_LABEL" --so-pin "$SO_PIN" --pin "$PIN" >/dev/null
openssl pkcs8 -topk8 -nocrypt -in token.key -out token.p8
softhsm2-util --import token.p8 --token "$TOKEN_LABEL" --label "EMPRESA TOKEN" --id 01 --pin "$PIN" >/dev/null
openssl x509 -in token.crt -outform DER -out token.der
pkcs11-tool --module "$SOFTHSM_MODULE" --token-label "$TOKEN_LABEL" --login --pin "$PIN" \
  --write-object token.der --type cert --id 01 --label "EMPRESA TOKEN" >/dev/null 2>&1
printf 'directories.tokendir = %s/tokens\nobjectstore.backend = file\nlog.level = ERROR\n' "$OUT" >softhsm2.conf

cat >pki.env <<EOF
PKI_PASSWORD=$PASS
PKI_PIN=$PIN
PKI_SO_PIN=$SO_PIN
PKI_TOKEN_LABEL=$TOKEN_LABEL
PKI_SOFTHSM_MODULE=$SOFTHSM_MODULE
SOFTHSM2_CONF=$OUT/softhsm2.conf
EOF

rm -rf ca ./*.csr token.p8 token.der ca.cnf ext.cnf
chmod 600 ./*.key

# Swap the new PKI in.
find "$OUT" -mindepth 1 -delete
mv "$WORK"/* "$OUT"/
echo "mkpki: test PKI ready in $OUT"
