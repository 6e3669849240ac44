# Sourced by scripts/run and scripts/screenshot (needs $top and $build): serves the demo site
# (tests/site/) on 127.0.0.1 until the calling script exits, and points only the agency's hosts at
# it through Chromium's host rules in QTWEBENGINE_CHROMIUM_FLAGS; the rest of the web is untouched.

hosts=()
for key in TOLVAREN_HOME_SITE_URL TOLVAREN_STORE_SITE_URL TOLVAREN_ACCOUNT_SITE_URL; do
  url=$(sed -n "s/^$key:STRING=//p" "$build/CMakeCache.txt")
  host=${url#*://}; hosts+=("${host%%[:/]*}")
done

out=$(mktemp)
"$build/tools/demosite/tolvaren-demosite" --root "$top/tests/site" --port 0 \
  --host "${hosts[0]}=home" --host "${hosts[1]}=store" --host "${hosts[2]}=account" >"$out" &
server=$!
trap 'kill $server 2>/dev/null || true; rm -f "$out"' EXIT
for _ in $(seq 100); do grep -q "^listening" "$out" && break; sleep 0.1; done
port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$out")
[ -n "$port" ] || { echo "the demo site did not start" >&2; exit 1; }
echo "Demo site on 127.0.0.1:$port for ${hosts[*]}" >&2

rules="MAP ${hosts[0]} 127.0.0.1:$port, MAP ${hosts[1]} 127.0.0.1:$port, MAP ${hosts[2]} 127.0.0.1:$port"
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --host-resolver-rules=\"$rules\""
