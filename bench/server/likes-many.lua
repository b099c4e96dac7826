-- wrk script: likes from many devices on many designs, each pair of device
-- and design once, so that every like is a change (a like counted before
-- changes nothing). BRASTEL_BENCH_DEVICES names a file of "uuid chkKey"
-- lines (the check key of BRASTEL_BENCH_SENDTIME); designs are numbered
-- from 1 to BRASTEL_BENCH_DESIGN_COUNT; BRASTEL_BENCH_PAIR_START is where
-- this run starts among the pairs. Prints the refusals counted by second,
-- so that a stall and the recovery after it show.
local devices = {}
for line in io.lines(os.getenv("BRASTEL_BENCH_DEVICES")) do
  local uuid, key = line:match("^(%x+) (%x+)$")
  if uuid then devices[#devices + 1] = { uuid, key } end
end
local designs = tonumber(os.getenv("BRASTEL_BENCH_DESIGN_COUNT"))
local sendtime = os.getenv("BRASTEL_BENCH_SENDTIME")
local start = tonumber(os.getenv("BRASTEL_BENCH_PAIR_START") or "0")
local headers = { ["Content-Type"] = "application/x-www-form-urlencoded" }
local threads = {}
local n = 0
-- Per unix second: answers, and refusals among them.
answered = {}
refused = {}

function setup(thread)
  thread:set("id", #threads)
  threads[#threads + 1] = thread
end

function init(args)
  -- Threads take pairs far apart, so that no two like the same pair.
  n = start + id * 1000000
end

function request()
  n = n + 1
  local d = devices[n % #devices + 1]
  local design = math.floor(n / #devices) % designs + 1
  local body = "uuid=" .. d[1] .. "&chkKey=" .. d[2] .. "&sendtime=" .. sendtime .. "&infoNo=" .. design
  return wrk.format("POST", "/brastel/app_updataGoodItemBrastel.php", headers, body)
end

function response(status, headers, body)
  local second = os.time()
  answered[second] = (answered[second] or 0) + 1
  if not body:find('"errorstatus":0', 1, true) then refused[second] = (refused[second] or 0) + 1 end
end

function done(summary, latency, requests)
  local a, r = {}, {}
  for _, t in ipairs(threads) do
    for s, c in pairs(t:get("answered")) do a[s] = (a[s] or 0) + c end
    for s, c in pairs(t:get("refused")) do r[s] = (r[s] or 0) + c end
  end
  local seconds = {}
  for s in pairs(a) do seconds[#seconds + 1] = s end
  table.sort(seconds)
  for _, s in ipairs(seconds) do io.write(string.format("second %d answered %d refused %d\n", s, a[s], r[s] or 0)) end
end
