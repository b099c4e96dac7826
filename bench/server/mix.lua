-- wrk script: a share of uploads among listing requests. run-write-bench.sh
-- writes the two form bodies to files; BRASTEL_BENCH_UPLOAD_SHARE (0..1) is
-- the share of uploads (1: uploads only, 0: listings only).
local function read(name)
  local path = os.getenv(name)
  local file = assert(io.open(path, "r"), "cannot read " .. tostring(path))
  local text = file:read("*a")
  file:close()
  return text
end
local upload = read("BRASTEL_BENCH_UPLOAD")
local listing = read("BRASTEL_BENCH_BODY")
local share = tonumber(os.getenv("BRASTEL_BENCH_UPLOAD_SHARE") or "0")
local base = os.getenv("BRASTEL_BENCH_BASE") or "/brastel/"
local headers = { ["Content-Type"] = "application/x-www-form-urlencoded" }
local uploads = 0

function init(args)
  math.randomseed(os.time() + tonumber(tostring({}):match("0x(%x+)"), 16) % 1000)
end

function request()
  if math.random() < share then
    uploads = uploads + 1
    return wrk.format("POST", base .. "app_updataBrastelData.php", headers, upload)
  end
  return wrk.format("POST", base .. "app_getDataListBrastel.php", headers, listing)
end

-- A refused request still answers 200: count refusals by their body.
local refused = 0
function response(status, headers, body)
  if not body:find('"errorstatus":0', 1, true) then refused = refused + 1 end
end

function done(summary, latency, requests)
  io.write(string.format("refused %d\n", refused))
end
