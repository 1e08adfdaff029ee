#!/bin/sh
# Makes a throw-away test CA and one server certificate for the given host names in folder $1:
# ca.pem, server.pem, server.key. Keys live only in that folder, for one test run.
set -eu
out=$1
shift
san="IP:127.0.0.1"
for host in "$@"; do san="$san,DNS:$host"; done
cd "$out"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
  -subj "/CN=Vemra end-to-end test CA" -keyout ca.key -out ca.pem \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -addext "subjectKeyIdentifier=hash" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
  -subj "/CN=vemra.test" -keyout server.key -out server.csr 2>/dev/null
cat > server.ext <<EXT
subjectAltName=$san
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=serverAuth
authorityKeyIdentifier=keyid
EXT
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
  -extfile server.ext -out server.pem 2>/dev/null
rm -f ca.key server.csr ca.srl
