# Sourced by the load scripts: a request in plain bash over /dev/tcp, so the
# benchmarks need no HTTP client of their own.
#
#   http METHOD PORT PATH [BODY]   prints the answer's body (127.0.0.1 only)
http() {
  local body=${4:-}
  exec 3<>"/dev/tcp/127.0.0.1/$2" || return 1
  printf '%s %s HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s' \
    "$1" "$3" "${#body}" "$body" >&3
  sed '1,/^\r$/d' <&3
  exec 3<&-
}
