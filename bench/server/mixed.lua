-- wrk script: one request in ten uploads a design, the others list page 1.
-- run-bench.sh writes both form bodies (frames included) to the files named by
-- BRASTEL_BENCH_BODY (listing) and BRASTEL_BENCH_UPLOAD (upload).
local function slurp(name)
  local path = os.getenv(name)
  local file = assert(io.open(path, "r"), "cannot read " .. tostring(path))
  local text = file:read("*a")
  file:close()
  return text
end
local listing, upload = slurp("BRASTEL_BENCH_BODY"), slurp("BRASTEL_BENCH_UPLOAD")
local headers = { ["Content-Type"] = "application/x-www-form-urlencoded" }
local counter = 0
function request()
  counter = counter + 1
  if counter % 10 == 0 then
    return wrk.format("POST", "/brastel/app_updataBrastelData.php", headers, upload)
  end
  return wrk.format("POST", nil, headers, listing)
end
