#!/usr/bin/env bash
# Makes a throwaway certificate authority and a server certificate for the
# local course service, in the folder given (created when missing):
#   ca.crt ca.key     EC P-256 certificate authority (trust this one)
#   server.crt server.key   server certificate signed by it
# The server certificate names localhost, 127.0.0.1, ::1 and dl0.localhost ...
# dl19.localhost one by one: a *.localhost wildcard is refused by Qt and FFmpeg.
# Idempotent: an existing, complete set is kept as it is.
set -euo pipefail

dir="${1:?usage: make-ca.sh <folder>}"
mkdir -p "$dir"
cd "$dir"

if [ -s ca.crt ] && [ -s ca.key ] && [ -s server.crt ] && [ -s server.key ] &&
   openssl verify -CAfile ca.crt server.crt >/dev/null 2>&1; then
  exit 0
fi

days=3650   # throwaway test material; long enough never to expire under a test

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

san="DNS:localhost,IP:127.0.0.1,IP:::1"
for n in $(seq 0 19); do san="$san,DNS:dl$n.localhost"; done

openssl req -x509 -new -nodes -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 \
  -keyout "$tmp/ca.key" -out "$tmp/ca.crt" -days "$days" -subj "/CN=Kestrova Test CA" \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
  2>/dev/null
openssl req -new -nodes -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 \
  -keyout "$tmp/server.key" -out "$tmp/server.csr" -subj "/CN=localhost" 2>/dev/null
printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n' \
  "$san" > "$tmp/ext.cnf"
openssl x509 -req -in "$tmp/server.csr" -CA "$tmp/ca.crt" -CAkey "$tmp/ca.key" \
  -CAcreateserial -out "$tmp/server.crt" -days "$days" -extfile "$tmp/ext.cnf" 2>/dev/null

chmod 600 "$tmp/ca.key" "$tmp/server.key"
# Move the finished set in place last, so an interrupted run leaves no half set.
mv -f "$tmp/ca.key" "$tmp/server.key" "$tmp/server.crt" .
mv -f "$tmp/ca.crt" .
