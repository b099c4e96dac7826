-- wrk script: one request in ten uploads a design, the others list page 1.
-- run-bench.sh writes the form bodies (frames included): BRASTEL_BENCH_BODY
-- names the listing's file, BRASTEL_BENCH_UPLOAD a comma-separated list of
-- upload files, sent in turn.
local function slurp(path)
  local file = assert(io.open(path, "r"), "cannot read " .. tostring(path))
  local text = file:read("*a")
  file:close()
  return text
end
local listing = slurp(os.getenv("BRASTEL_BENCH_BODY"))
local uploads = {}
for path in string.gmatch(os.getenv("BRASTEL_BENCH_UPLOAD") or "", "[^,]+") do
  uploads[#uploads + 1] = slurp(path)
end
assert(#uploads > 0, "BRASTEL_BENCH_UPLOAD names no upload body")
local headers = { ["Content-Type"] = "application/x-www-form-urlencoded" }
local counter = 0
function request()
  counter = counter + 1
  if counter % 10 == 0 then
    local body = uploads[math.floor(counter / 10) % #uploads + 1]
    return wrk.format("POST", "/brastel/app_updataBrastelData.php", headers, body)
  end
  return wrk.format("POST", nil, headers, listing)
end
