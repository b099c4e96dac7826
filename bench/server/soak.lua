-- wrk script for the soak: mixed traffic from one registered device.
-- Listings of every mode at random depths (most of them), likes, downloads,
-- reports, registrations and an upload now and then. soak writes the frame
-- to BRASTEL_SOAK_FRAME and an upload body to BRASTEL_BENCH_UPLOAD.
local function slurp(name)
  local path = os.getenv(name)
  local file = assert(io.open(path, "r"), "cannot read " .. tostring(path))
  local text = file:read("*a")
  file:close()
  return text
end
local frame, upload = slurp("BRASTEL_SOAK_FRAME"), slurp("BRASTEL_BENCH_UPLOAD")
local designs = tonumber(os.getenv("BRASTEL_SOAK_DESIGNS") or "1000000")
local headers = { ["Content-Type"] = "application/x-www-form-urlencoded" }
local base = "/brastel/"

function init(args)
  math.randomseed(os.time() + tonumber(tostring({}):sub(8), 16))
end

function request()
  local r = math.random(1000)
  if r <= 850 then
    local page = math.random(10) <= 8 and math.random(20) or math.random(25000)
    local body = frame .. "&PAGEITEMCNT=4&pageCnt=" .. page .. "&selectMode=" .. math.random(4)
    return wrk.format("POST", base .. "app_getDataListBrastel.php", headers, body)
  elseif r <= 910 then
    return wrk.format("POST", base .. "app_updataGoodItemBrastel.php", headers, frame .. "&infoNo=" .. math.random(designs))
  elseif r <= 960 then
    return wrk.format("POST", base .. "app_updataDLItemBrastel.php", headers, frame .. "&infoNo=" .. math.random(designs))
  elseif r <= 970 then
    return wrk.format("POST", base .. "app_updataTuuhouItemBrastel.php", headers, frame .. "&infoNo=" .. math.random(designs))
  elseif r <= 985 then
    return wrk.format("POST", base .. "app_init.php", headers, "uuid=&osInfo=soak&sendtime=1&OS=20")
  elseif r <= 995 then
    return wrk.format("POST", base .. "app_updataBrastelData.php", headers, upload)
  end
  return wrk.format("GET", "/healthz")
end
