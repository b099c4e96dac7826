-- wrk script: uploads from many devices in turn, so that concurrent uploads
-- are not all one device's (which a store must take one after another).
-- BRASTEL_BENCH_UPLOADS names a folder of body-0.txt .. body-(N-1).txt;
-- BRASTEL_BENCH_UPLOAD_COUNT is N.
local dir = os.getenv("BRASTEL_BENCH_UPLOADS")
local count = tonumber(os.getenv("BRASTEL_BENCH_UPLOAD_COUNT"))
local bodies = {}
for i = 0, count - 1 do
  local file = assert(io.open(dir .. "/body-" .. i .. ".txt", "r"), "cannot read body " .. i)
  bodies[#bodies + 1] = file:read("*a")
  file:close()
end
local headers = { ["Content-Type"] = "application/x-www-form-urlencoded" }
local next = 0

function init(args)
  math.randomseed(os.time() + tonumber(tostring({}):match("0x(%x+)"), 16) % 1000)
  next = math.random(0, count - 1)
end

function request()
  next = (next + 1) % count
  return wrk.format("POST", "/brastel/app_updataBrastelData.php", headers, bodies[next + 1])
end
