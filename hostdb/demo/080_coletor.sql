-- On the demo machine the desktop login also plays the plant's counting
-- stations (tools/counting_station), so the walkthrough needs one login.
GRANT orvex_coletor TO inventario;
