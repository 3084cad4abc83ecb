// The live page of Velmora: polls the program for its state and the samples it lacks,
// draws both graphs from the samples, and sounds when an alert turns to a warning.
'use strict';

(function () {
  const PollMs = 500;          // the page follows the main window within a second
  const RequestTimeoutMs = 5000;
  const MaxRetryMs = 5000;
  const ReadoutKeys = [
    'x_error', 'y_error', 'temperature',
    'x_peak_plus', 'x_peak_minus', 'x_step_plus', 'x_step_minus', 'x_peak_to_peak', 'x_rms',
    'y_peak_plus', 'y_peak_minus', 'y_step_plus', 'y_step_minus', 'y_peak_to_peak', 'y_rms',
    'rms_alert', 'step_alert', 'total_rms',
  ];
  // The texts the alert boxes show while nothing is wrong.
  const CalmTexts = new Set(['', 'OKAY', 'Alert Off']);

  const token = new URLSearchParams(location.search).get('token');
  const $ = (id) => document.getElementById(id);

  // The current recording as this page holds it.
  let recordingId = '';
  const samples = { x: [], y: [], colour: [], tick: [] };
  let graphs = null;
  let graphsKey = '';
  let drawnCount = -1;
  let retryMs = 1000;
  let lastWarnings = null;    // warning texts seen at the last answer, by box
  let audio = null;

  // ---- Alerts: colour, title, sound, vibration -------------------------------------------

  $('enable-sound').addEventListener('click', () => {
    try {
      audio = audio || new (window.AudioContext || window.webkitAudioContext)();
      audio.resume();
      beep(1, 660);
    } catch (e) {
      audio = null;
    }
    $('enable-sound').hidden = true;
  });

  function beep(count, frequency) {
    if (!audio) return;
    const start = audio.currentTime + 0.05;
    for (let k = 0; k < count; ++k) {
      const osc = audio.createOscillator();
      const gain = audio.createGain();
      osc.frequency.value = frequency;
      osc.type = 'square';
      gain.gain.value = 0.25;
      osc.connect(gain).connect(audio.destination);
      osc.start(start + k * 0.35);
      osc.stop(start + k * 0.35 + 0.2);
    }
  }

  function warn() {
    beep(3, 880);
    if (navigator.vibrate) navigator.vibrate([300, 150, 300, 150, 300]);
  }

  function isWarning(text) { return !CalmTexts.has(text || ''); }

  function showAlerts(data) {
    const warnings = {
      rms_alert: isWarning(data.readouts.rms_alert) ? data.readouts.rms_alert : '',
      step_alert: isWarning(data.readouts.step_alert) ? data.readouts.step_alert : '',
      alarm: data.alarm || '',
    };
    $('rms_alert_box').classList.toggle('warning', warnings.rms_alert !== '');
    $('step_alert_box').classList.toggle('warning', warnings.step_alert !== '');
    $('alarm_box').hidden = !data.alarm;
    $('alarm_box').classList.toggle('warning', warnings.alarm !== '');
    $('alarm').textContent = data.alarm || '';

    const active = Object.values(warnings).filter((w) => w !== '');
    document.body.classList.toggle('warning', active.length > 0);
    document.title = active.length ? '\u26a0 ' + active.join(' \u00b7 ') + ' \u2013 Velmora' : 'Velmora live';

    // Only a change into a warning sounds; a page opened on a warning shows it quietly.
    if (lastWarnings) {
      for (const key of Object.keys(warnings)) {
        if (warnings[key] !== '' && warnings[key] !== lastWarnings[key]) {
          warn();
          break;
        }
      }
    }
    lastWarnings = warnings;
  }

  // ---- Readouts ----------------------------------------------------------------------------

  function showState(data) {
    for (const key of ReadoutKeys) $(key).textContent = data.readouts[key] || '';
    $('recording').textContent = data.recording ? 'Recording' : 'Not recording';
    $('recording').classList.toggle('on', data.recording);
    $('link').textContent = data.link || '';
    $('guider_state').hidden = !data.guider_state;
    $('guider_state').textContent = data.guider_state || '';
    if (data.axes) {
      // RA and Dec, or X and Y, as the program names the guider's axes.
      $('x_axis').textContent = data.axes.x;
      $('y_axis').textContent = data.axes.y;
      $('x_error_label').textContent = data.axes.x_error;
      $('y_error_label').textContent = data.axes.y_error;
    }
    showAlerts(data);
  }

  function setConnection(live) {
    $('connection').textContent = live ? 'Live' : 'Reconnecting\u2026';
    $('connection').classList.toggle('on', live);
    $('connection').classList.toggle('lost', !live);
  }

  // ---- Graphs --------------------------------------------------------------------------------

  function cssColour(packed) { return '#' + (packed >>> 0).toString(16).padStart(6, '0'); }

  // ---- Night vision: black and dim pure reds only, as in the program's windows -----------
  // The program's night reds for the figure's colours (graphs/core/night_graph.cpp; a test
  // keeps the two tables alike): [day colour, night red, dashed].
  const NightStyles = [
    [0x640064, 176, false], // first guiding sequence
    [0x0000ff, 104, false], // second
    [0x00ff00, 176, true],  // third: as bright as the first, dashed
    [0xc8c8c8, 48, false],  // grid
    [0xff0080, 144, false], // minute tick
  ];
  const NightBrightest = 176;
  const NightText = 'rgb(128, 0, 0)';
  let night = false;

  function lineStyle(packed) {
    if (!night) return { colour: cssColour(packed), dashed: false };
    const day = packed >>> 0;
    const known = NightStyles.find((n) => n[0] === day);
    let red;
    if (known) {
      red = known[1];
    } else { // any other colour: a red as bright as its lightness
      const r = (day >> 16) & 255, g = (day >> 8) & 255, b = day & 255;
      const lightness = Math.floor((Math.max(r, g, b) + Math.min(r, g, b)) / 2);
      red = Math.min(NightBrightest, Math.max(32, Math.floor(lightness * NightBrightest / 255)));
    }
    return { colour: 'rgb(' + red + ', 0, 0)', dashed: known ? known[2] : false };
  }

  function stroke(ctx, packed, ratio) {
    const style = lineStyle(packed);
    ctx.strokeStyle = style.colour;
    ctx.setLineDash(style.dashed ? [8 * ratio, 7 * ratio] : []);
  }

  function setNight(on) {
    night = on;
    document.documentElement.classList.toggle('night', on);
    $('night').setAttribute('aria-pressed', String(on));
    try { localStorage.setItem('velmora-night', on ? '1' : '0'); } catch (e) { /* private mode */ }
    drawGraphs(true);
  }

  $('night').addEventListener('click', () => setNight(!night));

  function drawGraph(canvas, g, values) {
    const ratio = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const h = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    const ctx = canvas.getContext('2d');
    ctx.clearRect(0, 0, w, h);
    // The window's user scale: (left, top) at the top-left corner, a negative height upwards.
    const [left, top, width, height] = g.scale;
    const px = (x) => (x - left) / width * w;
    const py = (y) => (y - top) / height * h;

    ctx.lineCap = 'square';
    ctx.lineWidth = ratio;
    for (const [x1, y1, x2, y2, c] of g.lines) {
      stroke(ctx, c, ratio);
      ctx.beginPath();
      ctx.moveTo(px(x1), py(y1));
      ctx.lineTo(px(x2), py(y2));
      ctx.stroke();
    }
    ctx.fillStyle = night ? NightText : '#000';
    ctx.font = Math.round(11 * ratio) + 'px sans-serif';
    ctx.textBaseline = 'top';
    for (const [x, y, text] of g.texts) ctx.fillText(text, px(x), py(y));

    // Sample r stands at abscissa r - 1; its segment comes from sample r - 1 in its own
    // sequence's colour. Runs of one colour are stroked as one path.
    ctx.lineWidth = 2 * ratio;
    const n = values.length;
    let k = 0;
    while (k < n) {
      const colour = samples.colour[k];
      stroke(ctx, colour, ratio);
      ctx.beginPath();
      const startValue = k > 0 ? values[k - 1] : values[0];
      let open = startValue !== null && values[k] !== null;
      if (open) ctx.moveTo(px(k > 0 ? k - 1 : 0), py(startValue));
      for (; k < n && samples.colour[k] === colour; ++k) {
        if (values[k] === null) { open = false; continue; }
        if (!open) { ctx.moveTo(px(k), py(values[k])); open = true; }
        ctx.lineTo(px(k), py(values[k]));
      }
      ctx.stroke();
    }
    // Minute ticks: a short line either side of zero at the sample's abscissa.
    stroke(ctx, g.tick_colour, ratio);
    ctx.beginPath();
    for (let r = 0; r < n; ++r) {
      if (!samples.tick[r]) continue;
      ctx.moveTo(px(r), py(g.tick_half_height));
      ctx.lineTo(px(r), py(-g.tick_half_height));
    }
    ctx.stroke();
    canvas.dataset.samples = String(n);
  }

  function drawGraphs(force) {
    if (!graphs) return;
    if (!force && drawnCount === samples.x.length) return;
    drawnCount = samples.x.length;
    drawGraph($('x_graph'), graphs.x, samples.x);
    drawGraph($('y_graph'), graphs.y, samples.y);
  }

  function showGraphs(g) {
    $('x_caption').textContent = g.x.caption;
    $('y_caption').textContent = g.y.caption;
    const key = JSON.stringify([g.x.scale, g.y.scale]);
    const changed = key !== graphsKey;
    graphsKey = key;
    graphs = g;
    drawGraphs(changed);
  }

  window.addEventListener('resize', () => drawGraphs(true));

  // Night vision as this device left it, or as the address asks (?night=1).
  {
    let remembered = null;
    try { remembered = localStorage.getItem('velmora-night'); } catch (e) { /* private mode */ }
    const asked = new URLSearchParams(location.search).get('night');
    setNight(asked !== null ? asked === '1' : remembered === '1');
  }

  // ---- Polling --------------------------------------------------------------------------------

  function take(data) {
    if (data.recording_id !== recordingId) {
      recordingId = data.recording_id;
      for (const list of Object.values(samples)) list.length = 0;
      drawnCount = -1;
    }
    // The answer starts where this page's copy should continue; anything beyond is stale.
    for (const list of Object.values(samples)) list.length = Math.min(list.length, data.from);
    for (const s of data.samples) {
      samples.x.push(s[0]);
      samples.y.push(s[1]);
      samples.colour.push(s[2]);
      samples.tick.push(s.length > 3);
    }
  }

  let timer = 0;
  let inFlight = false;

  function schedule(ms) {
    clearTimeout(timer);
    timer = setTimeout(poll, ms);
  }

  async function poll() {
    if (inFlight) return;
    inFlight = true;
    let next = PollMs;
    try {
      let url = 'live.json?after=' + samples.x.length + '&recording=' + encodeURIComponent(recordingId);
      if (token) url += '&token=' + encodeURIComponent(token);
      const controller = new AbortController();
      const timeout = setTimeout(() => controller.abort(), RequestTimeoutMs);
      let response;
      try {
        response = await fetch(url, { cache: 'no-store', signal: controller.signal, credentials: 'same-origin' });
      } finally {
        clearTimeout(timeout);
      }
      if (!response.ok) throw new Error('HTTP ' + response.status);
      const data = await response.json();
      take(data);
      showState(data);
      showGraphs(data.graphs);
      setConnection(true);
      retryMs = 1000;
      // Catching up: the rest at once.
      if (samples.x.length < data.count) next = 0;
    } catch (e) {
      setConnection(false);
      next = retryMs;
      retryMs = Math.min(retryMs * 2, MaxRetryMs);
    } finally {
      inFlight = false;
    }
    schedule(next);
  }

  // A phone that wakes the page catches up at once instead of at the next timer.
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden) schedule(0);
  });

  poll();
})();
